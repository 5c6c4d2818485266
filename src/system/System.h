// Paths, file utilities, narrow/wide copies and message boxes.
#pragma once

#include "system/WinApiNames.h"

#include <string>
#include <vector>

class CMessageBoxPresenter;

class CSystem
{
public:
    static CSystem& GetSingleton();

    // Copies in 2048-byte blocks; a source or destination that cannot be opened copies nothing.
    void CopyFile(const std::wstring& srcFilename, const std::wstring& destFilename) const;
    void DeleteFile(const std::wstring& filename) const;
    // Windows: the process's working folder. Elsewhere: the folder holding the application bundle.
    std::wstring GetCWD() const;
    // strSpec is folder + pattern. Windows: wildcards, bare file names, not recursive.
    // Elsewhere: "*.ext" (or a bare extension), recursive, paths relative to the folder.
    bool GetFileList(const std::wstring& strSpec, std::vector<std::wstring>& vFiles) const;
    // new[] copies in the process's multibyte encoding, or null when not convertible.
    char* WideCharStrToCharStr(const std::wstring& str) const;
    wchar_t* CharStrToWideCharStr(const std::string& str) const;

    // Returns a KIV_MSGBOX_RESULT_* code; flags are KIV_MSGBOX_ICON_* | KIV_MSGBOX_TYPE_*.
    int ShowMessageBox(const std::wstring& strMessage, const std::wstring& strCaption,
                       unsigned flags, void* hwnd = nullptr) const;
    // Replaces how boxes are shown (not owned; must outlive its use); null restores the default.
    static void SetMessageBoxPresenter(CMessageBoxPresenter* pPresenter);
    static CMessageBoxPresenter& GetMessageBoxPresenter();

    // The system temporary folder with its trailing separator.
    std::wstring GetTempPath() const;
    // Full path of the running program file; empty when it cannot be found.
    std::wstring GetProgramPath() const;

#ifdef _WIN32
    // Deletes the folder and everything under it, silently.
    bool DeleteDir(const std::wstring& dirName) const;

    // Special folders; empty when the system has none.
    std::wstring GetProgramsFolder() const;
    std::wstring GetProgramFilesFolder() const;
    std::wstring GetWindowsFolder() const;
    std::wstring GetSystemFolder() const;
    std::wstring GetDesktopFolder() const;
    std::wstring GetDocumentsFolder() const;
    std::wstring GetFavoritesFolder() const;
    std::wstring GetStartupFolder() const;
    std::wstring GetRecentFolder() const;
    std::wstring GetFontsFolder() const;
    std::wstring GetHistoryFolder() const;
    std::wstring GetCookiesFolder() const;
    std::wstring GetNetHoodFolder() const;
    std::wstring GetStartMenuFolder() const;
    std::wstring GetAppDataFolder() const;
    std::wstring GetCommonAdminToolsFolder() const;
    std::wstring GetCommonAppDataFolder() const;
    std::wstring GetCommonProgramsFolder() const;
    std::wstring GetCommonStartupFolder() const;
    std::wstring GetCommonStartMenuFolder() const;
#endif
};
