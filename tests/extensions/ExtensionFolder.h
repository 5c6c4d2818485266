// Scratch folders laid out the way the runtime searches for extension libraries, filled with the
// fixture libraries built beside the test program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class CScratchFolder
{
public:
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::wstring Wide() const { return m_path.wstring(); }

private:
    std::filesystem::path m_path;
};

// The fixture library file ("ext_two" ...) next to the test program.
std::filesystem::path FixtureLibrary(const std::string& strFixture);

// Puts a fixture where Initialise(root) looks: root/extensions/<name>.bundle/<name> on the Mac
// flavour, root\<name>.kvx on Windows. Returns the path RegisterPlugin takes.
std::wstring PlaceExtension(const std::filesystem::path& root, const std::string& strFixture,
                            const std::string& strName);
// PlaceExtension with the library file cut to its first `length` bytes.
std::wstring PlaceCutExtension(const std::filesystem::path& root, const std::string& strFixture,
                               const std::string& strName, std::uintmax_t length);
// A Mac bundle in the Contents/MacOS layout.
std::wstring PlaceMacLayoutBundle(const std::filesystem::path& root, const std::string& strFixture,
                                  const std::string& strName);
// A file with the given bytes, parent folders created.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Switches the process's working folder for the life of the guard.
class CWorkingFolderGuard
{
public:
    explicit CWorkingFolderGuard(const std::filesystem::path& folder);
    ~CWorkingFolderGuard();
    CWorkingFolderGuard(const CWorkingFolderGuard&) = delete;
    CWorkingFolderGuard& operator=(const CWorkingFolderGuard&) = delete;

private:
    std::filesystem::path m_previous;
};
