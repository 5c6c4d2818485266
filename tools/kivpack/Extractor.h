// Writes the contents of a package back out as files: the movies unscrambled, the library files,
// the modules, and the images inflated. Names from the package never leave the target folder.
#pragma once

#include "kivpack/ManifestWriter.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class CPackage;

namespace kiv::kivpack {

class CExtractor
{
public:
    // Creates `directory` when needed. Stops at the first file that cannot be written; a field
    // that does not unpack is left out and reported in Problems(), and the others go on.
    bool Extract(const CPackage& package, const std::string& directory, std::string& error);

    // Writes "manifest.json" for the files Extract wrote, so that building it gives back an
    // equivalent package; variable values and the password only with `showSecrets`.
    bool WriteManifest(const CPackage& package, bool showSecrets, std::string& error);

    // Paths written, relative to the folder, in the order written.
    const std::vector<std::string>& Written() const { return m_vWritten; }
    // One line per field left out.
    const std::vector<std::string>& Problems() const { return m_vProblems; }
    // One line per name shortened to fit the file system.
    const std::vector<std::string>& Renamed() const { return m_vRenamed; }

private:
    // Hands out pieces of a file's content in order; false stops the file.
    using Sink = std::function<bool(const unsigned char*, std::size_t)>;
    // Fills the file through the sink; false with `problem` set leaves the field out.
    using Producer = std::function<bool(const Sink& sink, std::string& problem)>;
    // Picks the file name from the content's first bytes, once they are known.
    using Namer = std::function<std::string(const unsigned char* head, std::size_t length)>;

    bool WriteFile(const std::string& relativeFolder, const Namer& name, const Producer& produce,
                   std::string& error, std::string* writtenAs = nullptr);
    std::string UniqueName(const std::string& relativeFolder, const std::string& name);

    std::string m_strDirectory;
    std::vector<std::string> m_vWritten;
    std::vector<std::string> m_vProblems;
    std::vector<std::string> m_vRenamed;
    SExtractedFiles m_files;
};

} // namespace kiv::kivpack
