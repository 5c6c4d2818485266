#include "extensions/ExtensionFolder.h"

#include "system/Platform.h"
#include "system/System.h"

#include <atomic>
#include <chrono>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::atomic<int> g_scratchCount{0};

fs::path ProgramFolder()
{
    return fs::path(CSystem::GetSingleton().GetProgramPath()).parent_path();
}

} // namespace

CScratchFolder::CScratchFolder()
{
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    m_path = fs::temp_directory_path() /
             ("kiv-ext-" + std::to_string(stamp) + "-" + std::to_string(g_scratchCount++));
    fs::create_directories(m_path);
}

CScratchFolder::~CScratchFolder()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

fs::path FixtureLibrary(const std::string& strFixture)
{
    return ProgramFolder() / (strFixture + KIV_EXTENSION_LIBRARY_SUFFIX);
}

std::wstring PlaceExtension(const fs::path& root, const std::string& strFixture,
                            const std::string& strName)
{
    if (kWindowsFlavour) {
        const fs::path target = root / (strName + ".kvx");
        fs::copy_file(FixtureLibrary(strFixture), target, fs::copy_options::overwrite_existing);
        return target.wstring();
    }
    const fs::path bundle = root / "extensions" / (strName + ".bundle");
    fs::create_directories(bundle);
    fs::copy_file(FixtureLibrary(strFixture), bundle / strName,
                  fs::copy_options::overwrite_existing);
    return bundle.wstring();
}

std::wstring PlaceCutExtension(const fs::path& root, const std::string& strFixture,
                               const std::string& strName, std::uintmax_t length)
{
    const std::wstring placed = PlaceExtension(root, strFixture, strName);
    fs::resize_file(kWindowsFlavour ? fs::path(placed) : fs::path(placed) / strName, length);
    return placed;
}

std::wstring PlaceMacLayoutBundle(const fs::path& root, const std::string& strFixture,
                                  const std::string& strName)
{
    const fs::path bundle = root / "extensions" / (strName + ".bundle");
    fs::create_directories(bundle / "Contents" / "MacOS");
    fs::copy_file(FixtureLibrary(strFixture), bundle / "Contents" / "MacOS" / strName,
                  fs::copy_options::overwrite_existing);
    return bundle.wstring();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

CWorkingFolderGuard::CWorkingFolderGuard(const fs::path& folder) : m_previous(fs::current_path())
{
    fs::current_path(folder);
}

CWorkingFolderGuard::~CWorkingFolderGuard()
{
    std::error_code ignored;
    fs::current_path(m_previous, ignored);
}
