// Where the writer puts a package: a bare file, appended to a runtime program, or in a bundle.
#include "package/PackageLocator.h"
#include "package/PackageWriter.h"
#include "system/NativePath.h"
#include "system/SysFile.h"
#include "system/SysStringHelper.h"
#include "system/SystemErrorText.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace kiv::package {

namespace {

constexpr int kCopyChunk = 1 << 20;

std::string Describe(const std::wstring& path)
{
    return CSysStringHelper::GetSingleton().ToUTF8Replacing(path);
}

// Only a file of our making goes: "-o /dev/full" must not remove the device.
void RemovePartialOutput(const std::wstring& path)
{
    std::error_code ignored;
    if (std::filesystem::is_regular_file(ToFsPath(path), ignored)) {
        std::filesystem::remove(ToFsPath(path), ignored);
    }
}

std::string Because(const std::string& what, const std::wstring& path, int code)
{
    return what + " " + Describe(path) + ": " + SystemErrorText(code);
}

bool OpenOutput(CSysFile& out, const std::wstring& path, std::string& error)
{
    errno = 0;
    if (!out.Open(path, L"wb")) {
        error = Because("cannot create", path, errno);
        return false;
    }
    return true;
}

// Buffered bytes can still fail to reach the disk (a full disk, a quota), so the output counts as
// written only once they are flushed.
bool FlushOutput(CSysFile& out, const std::wstring& path, std::string& error)
{
    errno = 0;
    if (std::fflush(out.GetHandle()) != 0 || std::ferror(out.GetHandle()) != 0) {
        error = Because("cannot write", path, errno);
        return false;
    }
    return true;
}

bool CopyAll(CSysFile& from, const std::wstring& fromPath, CSysFile& to, const std::wstring& toPath,
             std::string& error)
{
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCopyChunk]);
    if (!buffer) {
        error = "no memory to copy the runtime";
        return false;
    }
    for (;;) {
        errno = 0;
        const int got = from.Read(buffer.get(), kCopyChunk);
        if (got <= 0) {
            if (std::ferror(from.GetHandle()) != 0) {
                error = Because("cannot read the runtime", fromPath, errno);
                return false;
            }
            return true;
        }
        errno = 0;
        if (to.Write(buffer.get(), got) != got) {
            error = Because("cannot write", toPath, errno);
            return false;
        }
    }
}

bool SameFile(const std::wstring& a, const std::wstring& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(ToFsPath(a), ToFsPath(b), ec);
}

bool WriteAndFlush(const PackageSource& source, CSysFile& out, const std::wstring& outputPath,
                   std::string& error, const ProgressCallback& progress)
{
    if (!CPackageWriter().Write(source, out, error, progress)) {
        error = std::ferror(out.GetHandle()) != 0 ? Because("cannot write", outputPath, errno)
                                                  : Describe(outputPath) + ": " + error;
        return false;
    }
    return FlushOutput(out, outputPath, error);
}

// The output is a program like the runtime it copies, so it gets the runtime's mode (execute bits
// included); its owner keeps the right to write it, so the next build can replace it. Set-id bits
// are not copied.
bool TakeMode(const std::wstring& programPath, const std::wstring& outputPath, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(ToFsPath(outputPath), ec)) {
        return true; // a device or a pipe keeps its own
    }
    const fs::perms mode = fs::status(ToFsPath(programPath), ec).permissions();
    if (!ec) {
        const fs::perms wanted =
            (mode & fs::perms::all) | fs::perms::owner_read | fs::perms::owner_write;
        fs::permissions(ToFsPath(outputPath), wanted, fs::perm_options::replace, ec);
    }
    if (ec) {
        error = "cannot give " + Describe(outputPath) + " the mode of the runtime: " + ec.message();
        return false;
    }
    return true;
}

} // namespace

bool CPackageWriter::WritePackageFile(const PackageSource& source, const std::wstring& outputPath,
                                      std::string& error, const ProgressCallback& progress)
{
    CSysFile out;
    if (!OpenOutput(out, outputPath, error)) {
        return false;
    }
    const bool ok = WriteAndFlush(source, out, outputPath, error, progress);
    out.Close();
    if (!ok) {
        RemovePartialOutput(outputPath);
    }
    return ok;
}

bool CPackageWriter::AppendToProgram(const PackageSource& source, const std::wstring& programPath,
                                     const std::wstring& outputPath, std::string& error,
                                     const ProgressCallback& progress)
{
    CSysFile program;
    errno = 0;
    if (!program.Open(programPath, L"rb")) {
        error = Because("cannot open the runtime", programPath, errno);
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
    errno = 0;
    if (program.Seek(0, CSysFile::KIV_SEEK_START) != 0) {
        error = Because("cannot read the runtime", programPath, errno);
        return false;
    }
    CSysFile out;
    if (!OpenOutput(out, outputPath, error)) {
        return false;
    }
    bool ok = CopyAll(program, programPath, out, outputPath, error);
    if (ok) {
        errno = 0;
        if (out.Write(PackageMarker().data(), static_cast<int>(kPackageMarkerLength)) !=
            static_cast<int>(kPackageMarkerLength)) {
            error = Because("cannot write", outputPath, errno);
            ok = false;
        }
    }
    ok = ok && WriteAndFlush(source, out, outputPath, error, progress);
    out.Close();
    ok = ok && TakeMode(programPath, outputPath, error);
    if (!ok) {
        RemovePartialOutput(outputPath);
    }
    return ok;
}

bool CPackageWriter::WriteToBundle(const PackageSource& source, const std::wstring& bundlePath,
                                   std::string& error, const ProgressCallback& progress)
{
    const std::filesystem::path resources = ToFsPath(bundlePath) / "Contents" / "Resources";
    std::error_code ec;
    std::filesystem::create_directories(resources, ec);
    if (ec) {
        error = "cannot create " + Describe(FromFsPath(resources)) + ": " + ec.message();
        return false;
    }
    return WritePackageFile(source, FromFsPath(resources / kResourcePackageFileName), error,
                            progress);
}

} // namespace kiv::package
