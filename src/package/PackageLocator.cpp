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

// The marker XORed with kMarkerMask; neither this table nor the mask is the marker.
constexpr PackageMarkerBytes kMaskedMarker = {0x4E, 0x53, 0x49, 0x13, 0x13, 0x49, 0x53, 0x4E};
// Read through a volatile so the compiler cannot fold the marker back into one constant.
volatile unsigned char kMarkerMask = 0x5A;

const unsigned char* FindMarker(const unsigned char* data, std::size_t length,
                                const PackageMarkerBytes& marker)
{
    const unsigned char* end = data + length;
    const unsigned char* candidate = data;
    while (static_cast<std::size_t>(end - candidate) >= kPackageMarkerLength) {
        candidate = static_cast<const unsigned char*>(
            std::memchr(candidate, marker[0], static_cast<std::size_t>(end - candidate)));
        if (candidate == nullptr ||
            static_cast<std::size_t>(end - candidate) < kPackageMarkerLength) {
            return nullptr;
        }
        if (std::memcmp(candidate, marker.data(), kPackageMarkerLength) == 0) {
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

PackageMarkerBytes PackageMarker()
{
    PackageMarkerBytes marker{};
    const unsigned char mask = kMarkerMask;
    for (std::size_t i = 0; i < kPackageMarkerLength; ++i) {
        marker[i] = static_cast<unsigned char>(kMaskedMarker[i] ^ mask);
    }
    return marker;
}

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
    const PackageMarkerBytes packageMarker = PackageMarker();
    std::size_t carried = 0;
    for (;;) {
        const int got = file.Read(buffer.get() + carried, kScanChunk);
        if (got <= 0) {
            return false;
        }
        const std::size_t available = carried + static_cast<std::size_t>(got);
        const unsigned char* marker = FindMarker(buffer.get(), available, packageMarker);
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
