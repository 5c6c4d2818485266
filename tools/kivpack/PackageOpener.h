// Finds and reads the package in whatever kivpack is given: a bare package, a runtime program
// with a package appended after the marker, or an application bundle folder.
#pragma once

#include <string>

class CPackage;

namespace kiv::kivpack {

enum class PackageLayout { Bare, Runtime, Bundle };

struct PackageOrigin
{
    PackageLayout layout = PackageLayout::Bare;
    std::string packageFile; // the file the package was read from
    long packageOffset = 0;  // where the package record starts in it
    long packageBytes = 0;   // bytes the record took
};

const char* LayoutName(PackageLayout layout);

// On failure `error` names the file and the byte offset where reading stopped.
bool OpenPackage(const std::string& path, CPackage& package, PackageOrigin& origin,
                 std::string& error);

} // namespace kiv::kivpack
