#include "projector/PrivateFiles.h"

#include "system/FileBeneath.h"

#include <filesystem>
#include <system_error>

namespace kiv::projector {

namespace fs = std::filesystem;

bool CreatePrivateFolder(const std::wstring& strPath)
{
    std::error_code error;
    // An existing folder of that name belongs to someone else.
    if (!fs::create_directory(fs::path(strPath), error)) {
        return false;
    }
    // Nobody else can write into the new folder, so nothing lands in it before this narrows it.
    fs::permissions(fs::path(strPath), fs::perms::owner_all, fs::perm_options::replace, error);
    return !error;
}

bool WritePrivateFile(const std::wstring& strFolder, const std::wstring& strName, const void* pv,
                      std::size_t length)
{
    std::string strError;
    return WriteAllAndClose(CreateFreshBeneath(strFolder, strName, false, strError), pv, length);
}

} // namespace kiv::projector
