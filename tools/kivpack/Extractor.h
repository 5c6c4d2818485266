// Writes the contents of a package back out as files: the movies unscrambled, the library files,
// the modules, and the images inflated. Names from the package never leave the target folder.
#pragma once

#include "kivpack/ManifestWriter.h"

#include <cstdint>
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
    // What goes into one file: stored bytes, unscrambled, and inflated when `compressed`.
    struct SContent
    {
        const unsigned char* stored = nullptr;
        int length = 0;
        std::uint8_t addend = 0;
        bool scrambled = true;
        bool compressed = false;
        int inflatedSize = 0;
        std::string field; // for messages about a compressed field
        int offset = 0;
    };
    // The file's name; for an image, a stem that its first bytes complete with an extension.
    struct SName
    {
        std::string name;
        bool image = false;
    };

    bool WriteFile(const std::string& relativeFolder, const SName& name, const SContent& content,
                   std::string& error, std::string* writtenAs = nullptr);
    std::string UniqueName(const std::string& relativeFolder, const std::string& name);

    std::string m_strDirectory;
    std::vector<std::string> m_vWritten;
    std::vector<std::string> m_vProblems;
    std::vector<std::string> m_vRenamed;
    SExtractedFiles m_files;
};

} // namespace kiv::kivpack
