// winrunner.exe: the Windows entry. Common controls and COM for the UI thread, the kit's start-up
// in the Windows order, one message loop until the main form quits, shutdown, the exit code.
#include "commandshandler/CommandsHandlerForm.h"
#include "hostkit/HostKit.h"
#include "projector/Projector.h"
#include "projector/ScreensaverArguments.h"
#include "winrunner/WinHost.h"
#include "winrunner/playerkit/PlayerKit.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <windowsx.h>

namespace {

using kiv::winrunner::CWinApplicationOperations;
using kiv::winrunner::CWinHost;

std::wstring ProgramPath()
{
    wchar_t szPath[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    return std::wstring(szPath, length <= MAX_PATH ? length : 0);
}

// The words of the command line after the program's path.
std::vector<std::wstring> CommandWords()
{
    std::vector<std::wstring> vWords;
    int count = 0;
    if (wchar_t** ppWords = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) {
            vWords.emplace_back(ppWords[i]);
        }
        LocalFree(ppWords);
    }
    return vWords;
}

// The taskbar list lives as long as the run; the results do not matter.
class CTaskbarList
{
public:
    CTaskbarList()
    {
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_ITaskbarList, reinterpret_cast<void**>(&m_pList))) &&
            m_pList != nullptr) {
            m_pList->HrInit();
        }
    }
    ~CTaskbarList()
    {
        if (m_pList != nullptr) {
            m_pList->Release();
        }
    }
    CTaskbarList(const CTaskbarList&) = delete;
    CTaskbarList& operator=(const CTaskbarList&) = delete;

private:
    ITaskbarList* m_pList = nullptr;
};

bool IsMouseButtonOrMove(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return true;
    default:
        return false;
    }
}

// Input over the movie arrives at the control's own window. The player window, which the form
// watches, hears of it first: Escape and Alt+F4 go to it instead, and a mouse button the form
// ignores or drags with never reaches the control. True when the message was consumed.
bool RouteToPlayer(const MSG& msg)
{
    const bool bEscape = msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
    const bool bAltF4 = msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4;
    // Other keys the player window hears of too (a key may end a screensaver); the control still
    // gets them.
    const bool bOtherKey = msg.message == WM_KEYDOWN && !bEscape;
    const bool bMouse = IsMouseButtonOrMove(msg.message);
    if (!bEscape && !bAltF4 && !bMouse && !bOtherKey) {
        return false;
    }
    const HWND hPlayer = kiv::playerkit::PlayerWindowOf(msg.hwnd);
    if (hPlayer == nullptr || hPlayer == msg.hwnd) {
        return false;
    }
    if (bOtherKey) {
        SendMessageW(hPlayer, msg.message, msg.wParam, msg.lParam);
        return false;
    }
    if (!bMouse) {
        SendMessageW(hPlayer, msg.message, msg.wParam, msg.lParam);
        return true;
    }
    POINT point = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    MapWindowPoints(msg.hwnd, hPlayer, &point, 1);
    return SendMessageW(hPlayer, msg.message, msg.wParam, MAKELPARAM(point.x, point.y)) == 1;
}

int Run(HINSTANCE hInstance)
{
    CWinHost host(hInstance);
    CWinApplicationOperations operations(CProjector::GetSingleton());
    SHostServices services;
    services.pOperations = &operations;
    CHostKit kit(host, {std::wstring(), {ProgramPath()}, EAppLayout::ProgramFile}, services);
    host.SetRules(kit.Rules());
    host.SetScreensaverArguments(kiv::screensaver::ParseArguments(CommandWords()));
    if (!kit.Start()) {
        // A window program has no console: a debugger or a log viewer shows why it ended.
        const std::wstring strProblem = CProjector::GetSingleton().GetStartupProblem();
        if (!strProblem.empty()) {
            OutputDebugStringW((L"kiv: " + strProblem + L"\n").c_str());
        }
        kit.Shutdown();
        host.ReleasePlayer();
        return host.EndedAfterConfiguring() ? 0 : -1;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!RouteToPlayer(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        kit.RunDue();
        if (host.IsMainFormQuitting()) {
            if (CCommandsHandlerForm* pMain = CProjector::GetSingleton().GetMainForm()) {
                ShowWindow(static_cast<HWND>(pMain->GetHWND()), SW_HIDE);
            }
            break;
        }
    }
    kit.Shutdown();
    host.ReleasePlayer();
    return kit.GetExitCode();
}

} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int)
{
    InitCommonControls();
    const HRESULT hrCom = CoInitialize(nullptr);
    int exitCode = -1;
    {
        CTaskbarList taskbar;
        exitCode = Run(hInstance);
    }
    if (SUCCEEDED(hrCom)) {
        CoUninitialize();
    }
    return exitCode;
}
