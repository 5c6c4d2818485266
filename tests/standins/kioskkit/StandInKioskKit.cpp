// A stand-in for the kiosk kit the host binds at run time. Every call is appended as one line to
// the file named by KIV_STANDIN_KIOSK_LOG: the entry point, its arguments, then " | " and the
// current folder. Nothing is locked. KIV_STANDIN_KIOSK_GINA=1 starts with the login screen
// counted as installed; the install and uninstall calls switch it.
#include <windows.h>

#include <string>

namespace {

// Login-screen state that wlIsGinaInstalled reports. DllMain sets it from the environment at
// attach, and the install and uninstall calls then flip it whatever value they are passed.
bool g_bGinaInstalled = false;

void Append(const std::wstring& strLine)
{
    wchar_t szLog[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"KIV_STANDIN_KIOSK_LOG", szLog, MAX_PATH) == 0) {
        return;
    }
    wchar_t szFolder[MAX_PATH] = {};
    // The working folder is written on every line so a test can check which folder the host was in
    // when it made each call.
    GetCurrentDirectoryW(MAX_PATH, szFolder);
    const std::wstring strText = strLine + L" | " + szFolder + L"\r\n";
    // Passing -1 as the length makes both conversions count the terminating null. The string is
    // sized one byte short, so the file gets no null, and the second call's final null lands in
    // the string's own terminator slot.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string strUtf8(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), -1, strUtf8.data(), size, nullptr, nullptr);
    // FILE_APPEND_DATA sends every write to the end of the file, OPEN_ALWAYS creates the file on
    // the first call, and the share flags let a test read the log while lines are still being
    // added.
    HANDLE hFile = CreateFileW(szLog, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(hFile, strUtf8.data(), static_cast<DWORD>(strUtf8.size()), &written, nullptr);
    CloseHandle(hFile);
}

// Widening to long long lets UINT, BOOL and int arguments all print as plain decimal through one
// overload.
std::wstring Number(long long n)
{
    return std::to_wstring(n);
}

} // namespace

// Only the exact value "1" in KIV_STANDIN_KIOSK_GINA starts with the login screen counted as
// installed. The attach line records this module's full path, so a test sees which copy the host
// bound.
BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t szGina[8] = {};
        GetEnvironmentVariableW(L"KIV_STANDIN_KIOSK_GINA", szGina, 8);
        g_bGinaInstalled = std::wstring(szGina) == L"1";
        wchar_t szPath[MAX_PATH] = {};
        GetModuleFileNameW(hInstance, szPath, MAX_PATH);
        Append(std::wstring(L"attach ") + szPath);
    }
    return TRUE;
}

extern "C" {

// The window handle is written only as whether one was given, so the line holds no value that
// changes from run to run.
BOOL WINAPI wlDisableKey(HWND hWnd, UINT key, UINT modifiers, BOOL bDisable)
{
    Append(L"wlDisableKey " + std::wstring(hWnd != nullptr ? L"window" : L"0") + L" " +
           Number(key) + L" " + Number(modifiers) + L" " + Number(bDisable));
    return TRUE;
}

BOOL WINAPI wlDisableItem(int item, BOOL bDisable)
{
    Append(L"wlDisableItem " + Number(item) + L" " + Number(bDisable));
    return TRUE;
}

// The argument is only logged; any value marks the login screen installed.
BOOL WINAPI wlInstallGina(int value)
{
    Append(L"wlInstallGina " + Number(value));
    g_bGinaInstalled = true;
    return TRUE;
}

BOOL WINAPI wlUninstallGina(int value)
{
    Append(L"wlUninstallGina " + Number(value));
    g_bGinaInstalled = false;
    return TRUE;
}

BOOL WINAPI wlIsGinaInstalled()
{
    Append(L"wlIsGinaInstalled");
    return g_bGinaInstalled ? TRUE : FALSE;
}

// The module binds these but never calls them; a call is recorded all the same.
#define KIV_UNUSED_ENTRY(name)                                                                     \
    int WINAPI name()                                                                              \
    {                                                                                              \
        Append(L## #name);                                                                         \
        return 0;                                                                                  \
    }
// Each expansion defines a no-argument entry point that logs its own name, stringized through L##
// #name, and returns 0.
KIV_UNUSED_ENTRY(wlVersion)
KIV_UNUSED_ENTRY(wlIsKeyDisabled)
KIV_UNUSED_ENTRY(wlGetDisabledKey)
KIV_UNUSED_ENTRY(wlSetKeySendMessage)
KIV_UNUSED_ENTRY(wlSetKeyPostMessage)
KIV_UNUSED_ENTRY(wlSetKeyCallback)
KIV_UNUSED_ENTRY(wlRestoreAll)
KIV_UNUSED_ENTRY(wlIsItemDisabled)
KIV_UNUSED_ENTRY(wlIsNTSystem)
KIV_UNUSED_ENTRY(wlNeedGinaInstall)
KIV_UNUSED_ENTRY(wlExitWindows)
KIV_UNUSED_ENTRY(wlWinVersion)
KIV_UNUSED_ENTRY(wlGetKeyState)
KIV_UNUSED_ENTRY(wlSetKeyState)
KIV_UNUSED_ENTRY(wlIsAdmin)
KIV_UNUSED_ENTRY(wlEnableAutologin)
KIV_UNUSED_ENTRY(wlMapScancode)
KIV_UNUSED_ENTRY(wlDisableDesktopIcon)
KIV_UNUSED_ENTRY(wlDesktopIconCount)
KIV_UNUSED_ENTRY(wlRestoreDesktopIcons)
KIV_UNUSED_ENTRY(wlExit)
#undef KIV_UNUSED_ENTRY

} // extern "C"
