// Where the writer puts a package: a bare file, appended to a runtime program, or in a bundle.
#include "package/PackageLocator.h"
#include "package/PackageWriter.h"
#include "system/SysFile.h"

#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace kiv::package {

namespace {

constexpr int kCopyChunk = 1 << 20;

std::string Describe(const std::wstring& path)
{
    return std::filesystem::path(path).u8string();
}

void RemovePartialOutput(const std::wstring& path)
{
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path), ignored);
}

bool CopyAll(CSysFile& from, CSysFile& to)
{
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCopyChunk]);
    if (!buffer) {
        return false;
    }
    for (;;) {
        const int got = from.Read(buffer.get(), kCopyChunk);
        if (got <= 0) {
            return true;
        }
        if (to.Write(buffer.get(), got) != got) {
            return false;
        }
    }
}

bool SameFile(const std::wstring& a, const std::wstring& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), ec);
}

} // namespace

bool CPackageWriter::WritePackageFile(const PackageSource& source, const std::wstring& outputPath,
                                      std::string& error, const ProgressCallback& progress)
{
    CSysFile out;
    if (!out.Open(outputPath, L"wb")) {
        error = "cannot create " + Describe(outputPath);
        return false;
    }
    if (!CPackageWriter().Write(source, out, error, progress)) {
        out.Close();
        RemovePartialOutput(outputPath);
        return false;
    }
    out.Close();
    return true;
}

bool CPackageWriter::AppendToProgram(const PackageSource& source, const std::wstring& programPath,
                                     const std::wstring& outputPath, std::string& error,
                                     const ProgressCallback& progress)
{
    CSysFile program;
    if (!program.Open(programPath, L"rb")) {
        error = "cannot open the runtime " + Describe(programPath);
        return false;
    }
    if (SameFile(programPath, outputPath)) {
        error = "the output would overwrite the runtime " + Describe(programPath);
        return false;
    }
    if (SeekPastPackageMarker(program)) {
        error = "the runtime " + Describe(programPath) + " already carries a package";
        return false;
    }
    if (program.Seek(0, CSysFile::KIV_SEEK_START) != 0) {
        error = "cannot read the runtime " + Describe(programPath);
        return false;
    }
    CSysFile out;
    if (!out.Open(outputPath, L"wb")) {
        error = "cannot create " + Describe(outputPath);
        return false;
    }
    bool ok = CopyAll(program, out);
    if (!ok) {
        error = "copying the runtime to " + Describe(outputPath) + " failed";
    } else if (out.Write(PackageMarker().data(), static_cast<int>(kPackageMarkerLength)) !=
               static_cast<int>(kPackageMarkerLength)) {
        error = "writing " + Describe(outputPath) + " failed";
        ok = false;
    } else {
        ok = CPackageWriter().Write(source, out, error, progress);
    }
    out.Close();
    if (!ok) {
        RemovePartialOutput(outputPath);
    }
    return ok;
}

bool CPackageWriter::WriteToBundle(const PackageSource& source, const std::wstring& bundlePath,
                                   std::string& error, const ProgressCallback& progress)
{
    const std::filesystem::path resources =
        std::filesystem::path(bundlePath) / "Contents" / "Resources";
    std::error_code ec;
    std::filesystem::create_directories(resources, ec);
    if (ec) {
        error = "cannot create " + resources.u8string() + ": " + ec.message();
        return false;
    }
    return WritePackageFile(source, (resources / kResourcePackageFileName).wstring(), error,
                            progress);
}

} // namespace kiv::package
