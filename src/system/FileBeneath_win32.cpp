// Windows has no openat: each part is looked at by its full path and then used by that path, so a
// link swapped in between the look and the use is not caught. The final file is opened without
// following a link and its handle checked again, which is the best the system offers.
#include "system/FileBeneath.h"

#include "system/SysStringHelper.h"

#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

enum class EKind { Replace, Fresh };

constexpr const char* kLinkRefused = ": is a link; not followed";
constexpr const char* kNotRegular = ": is not a regular file; not written";

std::string SystemMessage(DWORD code)
{
    char buffer[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(code) : text;
}

bool IsSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

// A drive or stream name (':'), or a trailing dot or space the system would silently drop,
// would make the name mean another file than the one walked.
bool IsPlainPart(const std::wstring& part)
{
    return part.find(L':') == std::wstring::npos && part.back() != L'.' && part.back() != L' ';
}

bool WalkFolder(const std::wstring& strPath, const std::string& shown, bool bCreate,
                std::string& strError)
{
    DWORD attributes = GetFileAttributesW(strPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (!bCreate || (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)) {
            strError = shown + ": " + SystemMessage(code);
            return false;
        }
        // New folders take the parent's access rules, which for the run's folder are the
        // user's own.
        if (!CreateDirectoryW(strPath.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            strError = shown + ": " + SystemMessage(GetLastError());
            return false;
        }
        attributes = GetFileAttributesW(strPath.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            strError = shown + ": " + SystemMessage(GetLastError());
            return false;
        }
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        strError = shown + kLinkRefused;
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        strError = shown + ": is not a folder";
        return false;
    }
    return true;
}

// Keeps the handle only for a plain file on disk, empties it when asked, and turns it into a
// stream. The handle is closed on failure.
FILE* StreamForRegularFile(HANDLE handle, bool bEmpty, bool bSingleName, const std::string& shown,
                           std::string& strError)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        strError = shown + kNotRegular;
    } else if (!GetFileInformationByHandle(handle, &info)) {
        strError = shown + ": " + SystemMessage(GetLastError());
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        strError = shown + kLinkRefused;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        strError = shown + kNotRegular;
    } else if (bSingleName && info.nNumberOfLinks > 1) {
        strError = shown + ": has other names (a hard link); not written";
    } else if (bEmpty && !SetEndOfFile(handle)) {
        strError = shown + ": " + SystemMessage(GetLastError());
    } else {
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd == -1) {
            strError = shown + ": no descriptor for the file";
        } else {
            FILE* fp = _fdopen(fd, "wb");
            if (fp == nullptr) {
                strError = shown + ": no stream for the file";
                _close(fd);
            }
            return fp;
        }
    }
    CloseHandle(handle);
    return nullptr;
}

FILE* OpenBeneath(const std::wstring& strFolder, const std::wstring& strRelative,
                  bool bCreateFolders, EKind kind, std::string& strError)
{
    strError.clear();
    std::vector<std::wstring> vParts;
    if (!SplitBeneathName(strRelative, L"/\\", vParts, strError)) {
        return nullptr;
    }
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    if (strFolder.empty()) {
        strError = "no folder given";
        return nullptr;
    }
    const DWORD folderAttributes = GetFileAttributesW(strFolder.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES ||
        (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        strError = strings.ToUTF8(strFolder) + ": is not a folder";
        return nullptr;
    }
    std::wstring strPath = strFolder;
    std::string shown;
    for (std::size_t i = 0; i < vParts.size(); ++i) {
        if (!IsSeparator(strPath.back())) {
            strPath += L'\\';
        }
        strPath += vParts[i];
        shown += (i == 0 ? "" : "/") + strings.ToUTF8(vParts[i]);
        if (!IsPlainPart(vParts[i])) {
            strError = shown + ": is not a plain name; refused";
            return nullptr;
        }
        if (i + 1 < vParts.size()) {
            if (!WalkFolder(strPath, shown, bCreateFolders, strError)) {
                return nullptr;
            }
            continue;
        }
        // OPEN_REPARSE_POINT opens a link itself, dangling or not, instead of its target; the
        // handle check below then refuses it. Nothing is emptied before that check.
        const DWORD disposition = kind == EKind::Fresh ? CREATE_NEW : OPEN_ALWAYS;
        const HANDLE handle =
            CreateFileW(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            const DWORD attributes = GetFileAttributesW(strPath.c_str());
            const bool bLink = attributes != INVALID_FILE_ATTRIBUTES &&
                               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            strError = shown + (bLink ? std::string(kLinkRefused) : ": " + SystemMessage(code));
            return nullptr;
        }
        return StreamForRegularFile(handle, kind == EKind::Replace, true, shown, strError);
    }
    return nullptr;
}

} // namespace

FILE* OpenForWritingBeneath(const std::wstring& strFolder, const std::wstring& strRelative,
                            bool bCreateFolders, std::string& strError)
{
    return OpenBeneath(strFolder, strRelative, bCreateFolders, EKind::Replace, strError);
}

FILE* CreateFreshBeneath(const std::wstring& strFolder, const std::wstring& strRelative,
                         bool bCreateFolders, std::string& strError)
{
    return OpenBeneath(strFolder, strRelative, bCreateFolders, EKind::Fresh, strError);
}

FILE* OpenRegularForWriting(const std::wstring& strPath, std::string& strError)
{
    strError.clear();
    const std::string shown = CSysStringHelper::GetSingleton().ToUTF8(strPath);
    if (strPath.empty()) {
        strError = "no file name given";
        return nullptr;
    }
    const HANDLE handle = CreateFileW(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        strError = shown + ": " + SystemMessage(GetLastError());
        return nullptr;
    }
    return StreamForRegularFile(handle, true, false, shown, strError);
}
