// Shared helpers of the package tests: a private temporary folder and packages made by the
// writer.
#pragma once

#include "package/Package.h"
#include "package/PackageSource.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kiv::package::test {

using Bytes = std::vector<unsigned char>;

// Bytes that look like a movie: "FWS", the version byte, then a recognisable pattern.
Bytes MakeMovie(std::size_t length, unsigned char version, unsigned seed = 1);
// Pseudo-random bytes that deflate cannot shrink.
Bytes Incompressible(std::size_t length, unsigned seed = 7);
Bytes ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const Bytes& bytes);
Bytes ToBytes(const std::string& text);

// A small package of the newest version with two forms, modules, files, variables of both kinds,
// splash and tray icon.
PackageSource FullPackageSource();

class PackageTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path PathOf(const std::string& name) const { return m_dir / name; }
    // Writes `source` as a bare package file and returns its path.
    std::filesystem::path WritePackage(const PackageSource& source,
                                       const std::string& name = "package.dat");
    // Reads a bare package file; the result of CPackage::Read.
    static bool ReadPackage(const std::filesystem::path& path, CPackage& package);
    // Writes then reads, failing the test when either step fails.
    void RoundTrip(const PackageSource& source, CPackage& package);

    std::filesystem::path m_dir;
};

} // namespace kiv::package::test
