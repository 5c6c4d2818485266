#include "system/System.h"

#include "system/WinApiNames.h"

#include <shlobj.h>

#include <new>

namespace {

constexpr DWORD kMaxCurrentDirectory = 2048;

std::wstring SpecialFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) {
        return std::wstring();
    }
    return path;
}

} // namespace

void CSystem::DeleteFile(const std::wstring& filename) const
{
    DeleteFileW(filename.c_str());
}

std::wstring CSystem::GetCWD() const
{
    wchar_t path[kMaxCurrentDirectory] = {};
    const DWORD length = GetCurrentDirectoryW(kMaxCurrentDirectory, path);
    if (length == 0 || length >= kMaxCurrentDirectory) {
        return std::wstring();
    }
    return std::wstring(path, length);
}

bool CSystem::GetFileList(const std::wstring& strSpec, std::vector<std::wstring>& vFiles) const
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(strSpec.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool bAny = false;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            vFiles.push_back(found.cFileName);
            bAny = true;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return bAny;
}

char* CSystem::WideCharStrToCharStr(const std::wstring& str) const
{
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, str.c_str(), -1, nullptr, 0,
                                         nullptr, &usedDefault);
    if (size <= 0 || usedDefault) {
        return nullptr;
    }
    char* copy = new (std::nothrow) char[static_cast<std::size_t>(size)];
    if (copy != nullptr && WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, str.c_str(), -1, copy,
                                               size, nullptr, &usedDefault) != size) {
        delete[] copy;
        return nullptr;
    }
    return copy;
}

wchar_t* CSystem::CharStrToWideCharStr(const std::string& str) const
{
    const int size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, str.c_str(), -1, nullptr, 0);
    if (size <= 0) {
        return nullptr;
    }
    wchar_t* copy = new (std::nothrow) wchar_t[static_cast<std::size_t>(size)];
    if (copy != nullptr &&
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, str.c_str(), -1, copy, size) != size) {
        delete[] copy;
        return nullptr;
    }
    return copy;
}

std::wstring CSystem::GetTempPath() const
{
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    if (length == 0 || length > MAX_PATH) {
        return std::wstring();
    }
    return std::wstring(path, length);
}

std::wstring CSystem::GetProgramPath() const
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::wstring();
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool CSystem::DeleteDir(const std::wstring& dirName) const
{
    if (dirName.empty()) {
        return false;
    }
    // The shell takes a list of names, each NUL-terminated, ended by an empty name.
    std::wstring from = dirName;
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}

std::wstring CSystem::GetProgramsFolder() const
{
    return SpecialFolder(CSIDL_PROGRAMS);
}

std::wstring CSystem::GetProgramFilesFolder() const
{
    return SpecialFolder(CSIDL_PROGRAM_FILES);
}

std::wstring CSystem::GetWindowsFolder() const
{
    return SpecialFolder(CSIDL_WINDOWS);
}

std::wstring CSystem::GetSystemFolder() const
{
    return SpecialFolder(CSIDL_SYSTEM);
}

std::wstring CSystem::GetDesktopFolder() const
{
    return SpecialFolder(CSIDL_DESKTOP);
}

std::wstring CSystem::GetDocumentsFolder() const
{
    return SpecialFolder(CSIDL_PERSONAL);
}

std::wstring CSystem::GetFavoritesFolder() const
{
    return SpecialFolder(CSIDL_FAVORITES);
}

std::wstring CSystem::GetStartupFolder() const
{
    return SpecialFolder(CSIDL_STARTUP);
}

std::wstring CSystem::GetRecentFolder() const
{
    return SpecialFolder(CSIDL_RECENT);
}

std::wstring CSystem::GetFontsFolder() const
{
    return SpecialFolder(CSIDL_FONTS);
}

std::wstring CSystem::GetHistoryFolder() const
{
    return SpecialFolder(CSIDL_HISTORY);
}

std::wstring CSystem::GetCookiesFolder() const
{
    return SpecialFolder(CSIDL_COOKIES);
}

std::wstring CSystem::GetNetHoodFolder() const
{
    return SpecialFolder(CSIDL_NETHOOD);
}

std::wstring CSystem::GetStartMenuFolder() const
{
    return SpecialFolder(CSIDL_STARTMENU);
}

std::wstring CSystem::GetAppDataFolder() const
{
    return SpecialFolder(CSIDL_APPDATA);
}

std::wstring CSystem::GetCommonAdminToolsFolder() const
{
    return SpecialFolder(CSIDL_COMMON_ADMINTOOLS);
}

std::wstring CSystem::GetCommonAppDataFolder() const
{
    return SpecialFolder(CSIDL_COMMON_APPDATA);
}

std::wstring CSystem::GetCommonProgramsFolder() const
{
    return SpecialFolder(CSIDL_COMMON_PROGRAMS);
}

std::wstring CSystem::GetCommonStartupFolder() const
{
    return SpecialFolder(CSIDL_COMMON_STARTUP);
}

std::wstring CSystem::GetCommonStartMenuFolder() const
{
    return SpecialFolder(CSIDL_COMMON_STARTMENU);
}
