// Where a runtime finds its package: after the marker in its own program file (Windows) or in
// "kiv.dat" in the bundle's Resources folder (Mac).
#pragma once

#include <array>
#include <cstddef>
#include <string>

class CSysFile;
class CPackage;

namespace kiv::package {

inline constexpr std::size_t kPackageMarkerLength = 8;
using PackageMarkerBytes = std::array<unsigned char, kPackageMarkerLength>;
// The 8-byte marker that precedes an appended package. It is assembled at run time: a program
// that held the bytes as one constant would carry a marker inside its own image, and the scan,
// which takes the first one, would stop there instead of at the package.
PackageMarkerBytes PackageMarker();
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
