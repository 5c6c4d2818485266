// winrunner.exe: the Windows entry. Common controls and COM for the UI thread, the kit's start-up
// in the Windows order, one message loop until the main form quits, shutdown, the exit code.
#include "commandshandler/CommandsHandlerForm.h"
#include "hostkit/HostKit.h"
#include "hostkit/StartupReport.h"
#include "projector/Projector.h"
#include "projector/ScreensaverArguments.h"
#include "winrunner/WinHost.h"
#include "winrunner/playerkit/PlayerKit.h"

#include "BuildVersion.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <windowsx.h>

#include <string>
#include <vector>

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

const wchar_t kUsage[] =
    L"usage: winrunner.exe [application arguments]\n\n"
    L"Runs the application packaged into this program (or into ~~~~,~k3.exe in the current "
    L"folder).\n"
    L"  --version, --help   (only as the first word)\n\n"
    L"Environment: KIV_NO_ERROR_BOX=1 (a failed start-up says why on stderr and the debugger "
    L"output only, without a message box).\n"
    L"Exit codes: what the movie set (0 by default), -1 (255) when start-up failed.\n";

// A window program has no console of its own: the text goes to the one it was started from, or
// to a box when there is none.
void Tell(const std::wstring& strText, bool bError)
{
    HANDLE hOut = GetStdHandle(bError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if ((hOut == nullptr || hOut == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        hOut = GetStdHandle(bError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    }
    if (hOut != nullptr && hOut != INVALID_HANDLE_VALUE) {
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()),
                                nullptr, 0, nullptr, nullptr);
        std::string strUtf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()),
                            strUtf8.data(), size, nullptr, nullptr);
        DWORD written = 0;
        if (WriteFile(hOut, strUtf8.data(), static_cast<DWORD>(strUtf8.size()), &written,
                      nullptr) != FALSE) {
            return;
        }
    }
    if (!bError) {
        MessageBoxW(nullptr, strText.c_str(), L"winrunner", MB_OK | MB_ICONINFORMATION);
    }
}

// The debugger output and stderr always; the box for a user who started the program from
// Explorer.
void ReportStartupFailure(const std::wstring& strProblem)
{
    const std::wstring strLine = kiv::hostkit::StartupFailureLine(
        L"winrunner", strProblem, L"the Flash control, a module or a form could not start");
    OutputDebugStringW((strLine + L"\n").c_str());
    Tell(strLine + L"\n", true);
    if (!kiv::hostkit::IsErrorBoxSuppressed()) {
        MessageBoxW(nullptr, strLine.c_str(), L"winrunner", MB_OK | MB_ICONERROR);
    }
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
        const CProjector& projector = CProjector::GetSingleton();
        const bool bConfigured = host.EndedAfterConfiguring();
        if (!bConfigured && !projector.StartupEndedByUser()) {
            ReportStartupFailure(projector.GetStartupProblem());
        }
        kit.Shutdown();
        host.ReleasePlayer();
        return bConfigured ? 0 : -1;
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
    const std::vector<std::wstring> vWords = CommandWords();
    if (!vWords.empty() && (vWords[0] == L"--help" || vWords[0] == L"/?")) {
        Tell(kUsage, false);
        return 0;
    }
    if (!vWords.empty() && vWords[0] == L"--version") {
        const std::string strVersion = kiv::settings::kVersion;
        Tell(L"winrunner " + std::wstring(strVersion.begin(), strVersion.end()) +
                 L" (Windows flavour, Flash control)\n",
             false);
        return 0;
    }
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
