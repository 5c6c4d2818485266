// The kiosk kit as the Windows host binds it: the program's BIN/140 written to the run's folder
// as "dwlGina2.dll", loaded, and every entry point resolved by name.
#pragma once

#include "projector/CommandsPluginApplicationKiosk.h"

#include <windows.h>

#include <string>

namespace kiv::winrunner {

inline constexpr wchar_t kKioskLibraryName[] = L"dwlGina2.dll";

class CWinKioskKit : public CKioskKit
{
public:
    // The run's folder is read when binding; it exists by then.
    explicit CWinKioskKit(HINSTANCE hInstance);
    ~CWinKioskKit() override;
    CWinKioskKit(const CWinKioskKit&) = delete;
    CWinKioskKit& operator=(const CWinKioskKit&) = delete;

    bool Bind() override;
    void Unbind() override;
    void DisableKey(void* hWindow, int key, int modifiers, int disable) override;
    void DisableItem(int item, int disable) override;
    void InstallGina(int value) override;
    void UninstallGina(int value) override;
    bool IsGinaInstalled() override;
    std::wstring GetFolder() const override { return m_strFolder; }

private:
    using DisableKeyFn = BOOL(WINAPI*)(HWND, UINT, UINT, BOOL);
    using DisableItemFn = BOOL(WINAPI*)(int, BOOL);
    using GinaFn = BOOL(WINAPI*)(int);
    using IsGinaFn = BOOL(WINAPI*)();

    HINSTANCE m_hInstance;
    std::wstring m_strFolder;
    HMODULE m_hLibrary = nullptr;
    FARPROC m_entries[std::size(kKioskEntryPoints)] = {};
};

} // namespace kiv::winrunner
