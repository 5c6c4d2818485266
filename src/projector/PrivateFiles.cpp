#include "projector/PrivateFiles.h"

#include "system/FileBeneath.h"
#include "system/NativePath.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kiv::projector {

namespace fs = std::filesystem;

bool CreatePrivateFolder(const std::wstring& strPath)
{
    std::error_code error;
    // An existing folder of that name belongs to someone else.
    if (!fs::create_directory(ToFsPath(strPath), error)) {
        return false;
    }
    // Nobody else can write into the new folder, so nothing lands in it before this narrows it.
    fs::permissions(ToFsPath(strPath), fs::perms::owner_all, fs::perm_options::replace, error);
    return !error;
}

bool WritePrivateFile(const std::wstring& strFolder, const std::wstring& strName, const void* pv,
                      std::size_t length)
{
    std::string strError;
    return WriteAllAndClose(CreateFreshBeneath(strFolder, strName, false, strError), pv, length);
}

bool WritePrivateFileFrom(const std::wstring& strFolder, const std::wstring& strName,
                          const std::function<bool(const PieceWriter&)>& produce)
{
    std::string strError;
    FILE* fp = CreateFreshBeneath(strFolder, strName, false, strError);
    if (fp == nullptr) {
        return false;
    }
    // The pieces are large already; the stream's own buffer would only copy them once more.
    std::setvbuf(fp, nullptr, _IONBF, 0);
    const bool bWritten = produce([fp](const unsigned char* pData, std::size_t length) {
        return std::fwrite(pData, 1, length, fp) == length;
    });
    return std::fclose(fp) == 0 && bWritten;
}

} // namespace kiv::projector
