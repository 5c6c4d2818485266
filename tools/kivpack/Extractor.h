// Writes the contents of a package back out as files: the movies unscrambled, the library files,
// the modules, and the images inflated. Names from the package never leave the target folder.
#pragma once

#include <string>
#include <vector>

class CPackage;

namespace kiv::kivpack {

class CExtractor
{
public:
    // Creates `directory` when needed. Stops at the first file that cannot be written.
    bool Extract(const CPackage& package, const std::string& directory, std::string& error);

    // Paths written, relative to the folder, in the order written.
    const std::vector<std::string>& Written() const { return m_vWritten; }

private:
    bool WriteFile(const std::string& relativeFolder, const std::string& name,
                   const unsigned char* data, int length, std::string& error);

    std::string m_strDirectory;
    std::vector<std::string> m_vWritten;
};

} // namespace kiv::kivpack
