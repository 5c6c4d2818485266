#include "package/PackageLocator.h"

#include "package/Package.h"
#include "system/SysFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace kiv::package {

namespace {

// Large enough that the scan costs little more than reading the file.
constexpr int kScanChunk = 1 << 20;

const unsigned char* FindMarker(const unsigned char* data, std::size_t length)
{
    const unsigned char* end = data + length;
    const unsigned char* candidate = data;
    while (static_cast<std::size_t>(end - candidate) >= kPackageMarkerLength) {
        candidate = static_cast<const unsigned char*>(
            std::memchr(candidate, kPackageMarker[0], static_cast<std::size_t>(end - candidate)));
        if (candidate == nullptr ||
            static_cast<std::size_t>(end - candidate) < kPackageMarkerLength) {
            return nullptr;
        }
        if (std::memcmp(candidate, kPackageMarker, kPackageMarkerLength) == 0) {
            return candidate;
        }
        ++candidate;
    }
    return nullptr;
}

bool ReadPackageAfterMarker(const std::wstring& path, CPackage& package)
{
    CSysFile file;
    return file.Open(path, L"rb") && SeekPastPackageMarker(file) && package.Read(0, file);
}

} // namespace

bool SeekPastPackageMarker(CSysFile& file)
{
    if (file.Seek(0, CSysFile::KIV_SEEK_START) != 0) {
        return false;
    }
    // The last bytes of each chunk are carried into the next one, so a marker split across
    // two reads is still seen whole.
    constexpr std::size_t kCarry = kPackageMarkerLength - 1;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kScanChunk + kCarry]);
    if (!buffer) {
        return false;
    }
    std::size_t carried = 0;
    for (;;) {
        const int got = file.Read(buffer.get() + carried, kScanChunk);
        if (got <= 0) {
            return false;
        }
        const std::size_t available = carried + static_cast<std::size_t>(got);
        const unsigned char* marker = FindMarker(buffer.get(), available);
        if (marker != nullptr) {
            const auto markerEnd =
                static_cast<std::size_t>(marker - buffer.get()) + kPackageMarkerLength;
            const int back = static_cast<int>(available - markerEnd);
            return back == 0 || file.Seek(-back, CSysFile::KIV_SEEK_CURRENT) != -1;
        }
        carried = std::min(available, kCarry);
        std::memmove(buffer.get(), buffer.get() + available - carried, carried);
    }
}

bool ReadPackageFromProgram(const std::wstring& programPath, CPackage& package)
{
    if (ReadPackageAfterMarker(programPath, package)) {
        return true;
    }
    package.Close();
    return ReadPackageAfterMarker(kFallbackPackageFileName, package);
}

bool ReadPackageFromResources(const std::wstring& resourceDir, CPackage& package)
{
    std::wstring path = resourceDir;
    if (!path.empty() && path.back() != L'/' && path.back() != L'\\') {
        path += L'/';
    }
    path += kResourcePackageFileName;
    CSysFile file;
    return file.Open(path, L"rb") && package.Read(0, file);
}

} // namespace kiv::package
