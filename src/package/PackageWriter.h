// Writes packages. The one writer behind the packaging tool and the tests, so that every package
// this project reads was made by the same code.
#pragma once

#include "package/PackageSource.h"

#include <cstdint>
#include <functional>
#include <string>

class CSysFile;

namespace kiv::package {

// Bytes of movies, images and embedded files written so far, out of the total.
using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

class CPackageWriter
{
public:
    // Writes the package record at the file's current position. Checks the source first
    // (versions, flavour, sizes) and writes nothing when it is refused; `error` then says why.
    // When the file refused bytes, errno is left at the system's reason.
    bool Write(const PackageSource& source, CSysFile& out, std::string& error,
               const ProgressCallback& progress = {});

    // A bare package in its own file, the package at byte 0 (Mac "kiv.dat" layout).
    static bool WritePackageFile(const PackageSource& source, const std::wstring& outputPath,
                                 std::string& error, const ProgressCallback& progress = {});

    // outputPath = copy of the runtime programPath + the package marker + the package (Windows
    // layout), with the runtime's mode (plus the owner's read and write). Refuses a program that
    // already carries a marker, since the reader stops at the first one.
    static bool AppendToProgram(const PackageSource& source, const std::wstring& programPath,
                                const std::wstring& outputPath, std::string& error,
                                const ProgressCallback& progress = {});

    // Writes <bundlePath>/Contents/Resources/kiv.dat, creating the folders (Mac layout).
    static bool WriteToBundle(const PackageSource& source, const std::wstring& bundlePath,
                              std::string& error, const ProgressCallback& progress = {});
};

} // namespace kiv::package
