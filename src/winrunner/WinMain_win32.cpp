// winrunner.exe: the Windows entry. Common controls and COM for the UI thread, the kit's start-up
// in the Windows order, one message loop until the main form quits, shutdown, the exit code.
#include "commandshandler/CommandsHandlerForm.h"
#include "hostkit/HostKit.h"
#include "projector/Projector.h"
#include "winrunner/WinHost.h"
#include "winrunner/playerkit/PlayerKit.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shobjidl.h>

namespace {

using kiv::winrunner::CWinApplicationOperations;
using kiv::winrunner::CWinHost;

std::wstring ProgramPath()
{
    wchar_t szPath[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    return std::wstring(szPath, length <= MAX_PATH ? length : 0);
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

// Escape and Alt+F4 pressed while the movie has the focus reach the control's own window; the
// player window, which the form watches, hears of them instead.
bool RouteToPlayer(const MSG& msg)
{
    const bool bEscape = msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
    const bool bAltF4 = msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4;
    if (!bEscape && !bAltF4) {
        return false;
    }
    const HWND hPlayer = kiv::playerkit::PlayerWindowOf(msg.hwnd);
    if (hPlayer == nullptr || hPlayer == msg.hwnd) {
        return false;
    }
    SendMessageW(hPlayer, msg.message, msg.wParam, msg.lParam);
    return true;
}

int Run(HINSTANCE hInstance)
{
    CWinHost host(hInstance);
    CWinApplicationOperations operations(CProjector::GetSingleton());
    SHostServices services;
    services.pOperations = &operations;
    CHostKit kit(host, {std::wstring(), {ProgramPath()}, EAppLayout::ProgramFile}, services);
    host.SetRules(kit.Rules());
    if (!kit.Start()) {
        kit.Shutdown();
        host.ReleasePlayer();
        return -1;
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
