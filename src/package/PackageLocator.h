// Where a runtime finds its package: after the marker in its own program file (Windows) or in
// "kiv.dat" in the bundle's Resources folder (Mac).
#pragma once

#include <cstddef>
#include <string>

class CSysFile;
class CPackage;

namespace kiv::package {

inline constexpr unsigned char kPackageMarker[] = {0x14, 0x09, 0x13, 0x49, 0x49, 0x13, 0x09, 0x14};
inline constexpr std::size_t kPackageMarkerLength = sizeof(kPackageMarker);
inline constexpr wchar_t kResourcePackageFileName[] = L"kiv.dat";
// Looked for in the current working directory when the program file carries no package.
inline constexpr wchar_t kFallbackPackageFileName[] = L"~~~~,~k3.exe";

// Finds the first marker from byte 0 and leaves the file right after it; false when the file
// holds no complete marker (the position is then arbitrary).
bool SeekPastPackageMarker(CSysFile& file);

// Marker scan and read of programPath, then of the fallback file; the package is closed
// between the tries.
bool ReadPackageFromProgram(const std::wstring& programPath, CPackage& package);

// Reads "kiv.dat" in resourceDir, the package starting at its first byte.
bool ReadPackageFromResources(const std::wstring& resourceDir, CPackage& package);

} // namespace kiv::package
