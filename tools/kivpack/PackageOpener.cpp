#include "kivpack/PackageOpener.h"

#include "package/Package.h"
#include "package/PackageLocator.h"
#include "system/SysFile.h"
#include "system/SysStringHelper.h"
#include "system/SystemErrorText.h"

#include <cerrno>
#include <filesystem>

namespace kiv::kivpack {
namespace {

// A bare package starts with its version; a runtime program starts with an executable header
// whose first four bytes are never this small a number.
constexpr int kHighestPlausibleVersion = 255;

std::wstring Wide(const std::string& path)
{
    return CSysStringHelper::GetSingleton().PathFromNative(path);
}

long CurrentOffset(CSysFile& file)
{
    return file.Seek(0, CSysFile::KIV_SEEK_CURRENT);
}

long FileSize(CSysFile& file)
{
    const long here = CurrentOffset(file);
    const long size = file.Seek(0, CSysFile::KIV_SEEK_END);
    file.Seek(static_cast<int>(here), CSysFile::KIV_SEEK_START);
    return size;
}

// Reads from the file's current position; on failure says where reading stopped.
bool ReadAt(CSysFile& file, const std::string& path, CPackage& package, PackageOrigin& origin,
            std::string& error)
{
    origin.packageFile = path;
    origin.packageOffset = CurrentOffset(file);
    if (package.Read(0, file)) {
        origin.packageBytes = CurrentOffset(file) - origin.packageOffset;
        return true;
    }
    const long stoppedAt = CurrentOffset(file);
    error = path + ": malformed package (" + LayoutName(origin.layout) + ", starting at byte " +
            std::to_string(origin.packageOffset) + "): reading failed at byte offset " +
            std::to_string(stoppedAt) + " of " + std::to_string(FileSize(file));
    package.Close();
    return false;
}

bool OpenFile(CSysFile& file, const std::string& path, std::string& error)
{
    // A device or a pipe never ends (/dev/zero) or cannot be read twice; a package is a file.
    std::error_code ec;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::u8path(path), ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = path + ": not a regular file or a bundle folder";
        return false;
    }
    errno = 0;
    if (!file.Open(Wide(path), L"rb")) {
        error = path + ": cannot open: " + SystemErrorText(errno);
        return false;
    }
    return true;
}

bool OpenBundle(const std::string& bundlePath, CPackage& package, PackageOrigin& origin,
                std::string& error)
{
    const std::string name =
        CSysStringHelper::GetSingleton().ToUTF8(kiv::package::kResourcePackageFileName);
    std::string path =
        (std::filesystem::u8path(bundlePath) / "Contents" / "Resources" / name).u8string();
    // A GNUstep application keeps its resources directly in the bundle folder.
    const std::filesystem::path gnustep = std::filesystem::u8path(bundlePath) / "Resources" / name;
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::u8path(path), missing) &&
        std::filesystem::exists(gnustep, missing)) {
        path = gnustep.u8string();
    }
    CSysFile file;
    if (!OpenFile(file, path, error)) {
        error = bundlePath + ": a folder but not a bundle with a package (" + error + ")";
        return false;
    }
    origin.layout = PackageLayout::Bundle;
    return ReadAt(file, path, package, origin, error);
}

bool OpenRuntime(CSysFile& file, const std::string& path, CPackage& package, PackageOrigin& origin,
                 std::string& error)
{
    file.Seek(0, CSysFile::KIV_SEEK_START);
    if (!kiv::package::SeekPastPackageMarker(file)) {
        return false;
    }
    origin.layout = PackageLayout::Runtime;
    return ReadAt(file, path, package, origin, error);
}

} // namespace

const char* LayoutName(PackageLayout layout)
{
    switch (layout) {
    case PackageLayout::Runtime:
        return "runtime";
    case PackageLayout::Bundle:
        return "bundle";
    case PackageLayout::Bare:
        break;
    }
    return "bare";
}

bool OpenPackage(const std::string& path, CPackage& package, PackageOrigin& origin,
                 std::string& error)
{
    origin = PackageOrigin{};
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::u8path(path), ec)) {
        return OpenBundle(path, package, origin, error);
    }
    CSysFile file;
    if (!OpenFile(file, path, error)) {
        return false;
    }
    int firstWord = 0;
    const bool plausibleBare =
        file.ReadInt(firstWord) && firstWord >= 1 && firstWord <= kHighestPlausibleVersion;
    if (plausibleBare) {
        file.Seek(0, CSysFile::KIV_SEEK_START);
        origin.layout = PackageLayout::Bare;
        if (ReadAt(file, path, package, origin, error)) {
            return true;
        }
        // A damaged bare package is the likelier story, unless a marker says otherwise.
        std::string runtimeError;
        PackageOrigin runtimeOrigin;
        if (OpenRuntime(file, path, package, runtimeOrigin, runtimeError)) {
            origin = runtimeOrigin;
            error.clear();
            return true;
        }
        return false;
    }
    if (OpenRuntime(file, path, package, origin, error)) {
        return true;
    }
    if (error.empty()) {
        error = path + ": no package: neither a bare package nor a file with a package marker";
    }
    return false;
}

} // namespace kiv::kivpack
