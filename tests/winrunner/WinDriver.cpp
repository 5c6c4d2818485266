#include "WinDriver.h"

#include "StandInChannel.h"
#include "TopWindows.h"
#include "commandshandler/ParameterCollector.h"
#include "commandshandler/PlayerXml.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace kiv::winrunner::test {

std::wstring CWinDriver::s_strReply;
bool CWinDriver::s_bReplied = false;

namespace {

constexpr wchar_t kReplyClass[] = L"KIVTESTDRIVERREPLY";
constexpr wchar_t kFormClass[] = L"KIVKEST3WINDOW";

BOOL CALLBACK CollectTexts(HWND hWnd, LPARAM lParam)
{
    wchar_t szText[512] = {};
    GetWindowTextW(hWnd, szText, 512);
    auto* pTexts = reinterpret_cast<std::wstring*>(lParam);
    *pTexts += std::wstring(szText) + L"|";
    return TRUE;
}

} // namespace

std::vector<unsigned char> SystemLibraryBytes()
{
    wchar_t szSystem[MAX_PATH] = {};
    GetSystemDirectoryW(szSystem, MAX_PATH);
    std::ifstream in(std::filesystem::path(szSystem) / "version.dll", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::wstring ParameterText(const std::vector<std::wstring>& vArguments)
{
    return kiv::bridge::EncodeMovieArguments(vArguments);
}

std::wstring InvokeRequest(const std::wstring& strFunction, int formId,
                           const std::wstring& strParameterText)
{
    std::wstring strId = std::to_wstring(formId);
    strId.insert(0, 6 - std::min<std::size_t>(6, strId.size()), L'0');
    // The player drops empty string arguments.
    if (strParameterText.empty()) {
        return kiv::bridge::BuildPlayerInvoke(strFunction, {strId});
    }
    return kiv::bridge::BuildPlayerInvoke(strFunction, {strId, strParameterText});
}

CWinDriver::CWinDriver()
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CWinDriver::ReplyWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kReplyClass;
    RegisterClassExW(&wc);
    m_hReplyWindow = CreateWindowExW(0, kReplyClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
}

CWinDriver::~CWinDriver()
{
    if (m_process.hProcess != nullptr) {
        if (!HasExited()) {
            TerminateProcess(m_process.hProcess, kStillRunning);
            WaitForSingleObject(m_process.hProcess, 10000);
        }
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
    }
    if (m_hReplyWindow != nullptr) {
        DestroyWindow(m_hReplyWindow);
    }
}

bool CWinDriver::Start(const std::wstring& strProgram, const std::wstring& strFolder,
                       const std::map<std::wstring, std::wstring>& extraEnvironment,
                       const std::wstring& strArguments, const std::wstring& strOutputFile)
{
    std::map<std::wstring, std::wstring> environment;
    if (wchar_t* pBlock = GetEnvironmentStringsW()) {
        for (const wchar_t* p = pBlock; *p != L'\0'; p += wcslen(p) + 1) {
            const std::wstring strEntry = p;
            const std::size_t eq = strEntry.find(L'=', 1);
            if (eq != std::wstring::npos) {
                environment[strEntry.substr(0, eq)] = strEntry.substr(eq + 1);
            }
        }
        FreeEnvironmentStringsW(pBlock);
    }
    for (const auto& [strName, strValue] : extraEnvironment) {
        environment[strName] = strValue;
    }
    std::wstring strBlock;
    for (const auto& [strName, strValue] : environment) {
        strBlock += strName + L"=" + strValue;
        strBlock += L'\0';
    }
    strBlock += L'\0';
    std::wstring strCommand = L"\"" + strProgram + L"\"";
    if (!strArguments.empty()) {
        strCommand += L" " + strArguments;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    HANDLE hOutput = nullptr;
    if (!strOutputFile.empty()) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        hOutput = CreateFileW(strOutputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hOutput == INVALID_HANDLE_VALUE) {
            return false;
        }
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = hOutput;
        startup.hStdError = hOutput;
    }
    const bool bStarted =
        CreateProcessW(strProgram.c_str(), &strCommand[0], nullptr, nullptr,
                       hOutput != nullptr ? TRUE : FALSE, CREATE_UNICODE_ENVIRONMENT, &strBlock[0],
                       strFolder.c_str(), &startup, &m_process) != FALSE;
    if (hOutput != nullptr) {
        CloseHandle(hOutput);
    }
    return bStarted;
}

bool CWinDriver::HasExited() const
{
    return m_process.hProcess == nullptr || WaitForSingleObject(m_process.hProcess, 0) == 0;
}

DWORD CWinDriver::WaitForExit(std::chrono::milliseconds timeout)
{
    if (m_process.hProcess == nullptr) {
        return kStillRunning;
    }
    if (!WaitUntil([this] { return HasExited(); }, timeout)) {
        TerminateProcess(m_process.hProcess, kStillRunning);
        WaitForSingleObject(m_process.hProcess, 10000);
        return kStillRunning;
    }
    DWORD code = kStillRunning;
    GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

std::vector<HWND> CWinDriver::Forms() const
{
    return TopWindows(m_process.dwProcessId, kFormClass, false);
}

HWND CWinDriver::WaitForForm(const std::wstring& strTitle, std::chrono::milliseconds timeout)
{
    HWND hFound = nullptr;
    WaitUntil(
        [&] {
            for (HWND hWnd : Forms()) {
                wchar_t szTitle[256] = {};
                GetWindowTextW(hWnd, szTitle, 256);
                if (strTitle == szTitle && IsWindowVisible(hWnd) && StandInOf(hWnd) != nullptr) {
                    hFound = hWnd;
                    return true;
                }
            }
            return HasExited();
        },
        timeout);
    return hFound;
}

bool CWinDriver::HasWindow(const std::wstring& strClass) const
{
    return !TopWindows(m_process.dwProcessId, strClass, true).empty();
}

HWND CWinDriver::WaitForWindow(const std::wstring& strClass, std::chrono::milliseconds timeout)
{
    HWND hFound = nullptr;
    WaitUntil(
        [&] {
            const std::vector<HWND> vWindows = TopWindows(m_process.dwProcessId, strClass, true);
            hFound = vWindows.empty() ? nullptr : vWindows.front();
            return hFound != nullptr || HasExited();
        },
        timeout);
    return hFound;
}

std::wstring CWinDriver::ChildTexts(HWND hWnd)
{
    std::wstring strTexts;
    EnumChildWindows(hWnd, &CollectTexts, reinterpret_cast<LPARAM>(&strTexts));
    return strTexts;
}

HWND CWinDriver::StandInOf(HWND hForm)
{
    HWND hFound = ChildOfClass(hForm, kiv::standin::kWindowClass);
    // A transparent form's player is a popup the form window owns.
    for (HWND hPlayer = FindWindowExW(nullptr, nullptr, L"KIVPLAYERWINDOW", nullptr);
         hFound == nullptr && hPlayer != nullptr;
         hPlayer = FindWindowExW(nullptr, hPlayer, L"KIVPLAYERWINDOW", nullptr)) {
        if (GetWindow(hPlayer, GW_OWNER) == hForm) {
            hFound = ChildOfClass(hPlayer, kiv::standin::kWindowClass);
        }
    }
    return hFound;
}

std::wstring CWinDriver::Ask(HWND hForm, ULONG_PTR command, const std::wstring& strText)
{
    const HWND hStandIn = StandInOf(hForm);
    if (hStandIn == nullptr) {
        return L"(no stand-in)";
    }
    s_strReply.clear();
    s_bReplied = false;
    COPYDATASTRUCT data = {command, static_cast<DWORD>((strText.size() + 1) * sizeof(wchar_t)),
                           const_cast<wchar_t*>(strText.c_str())};
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hStandIn, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hReplyWindow),
                        reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 20000, &result);
    return s_bReplied ? s_strReply : L"(no reply)";
}

std::wstring CWinDriver::Call(HWND hForm, const std::wstring& strFunction, int formId,
                              const std::vector<std::wstring>& vArguments)
{
    return Ask(hForm, kiv::standin::kCommandCall,
               InvokeRequest(strFunction, formId, ParameterText(vArguments)));
}

void CWinDriver::Pump(DWORD milliseconds)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

LRESULT CALLBACK CWinDriver::ReplyWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* pData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (pData->dwData == kiv::standin::kReply && pData->lpData != nullptr) {
            s_strReply.assign(static_cast<const wchar_t*>(pData->lpData),
                              pData->cbData / sizeof(wchar_t));
            while (!s_strReply.empty() && s_strReply.back() == L'\0') {
                s_strReply.pop_back();
            }
            s_bReplied = true;
        }
        return TRUE;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

std::vector<std::wstring> CFakeTray::s_vRequests;

namespace {

// Wine's shell hands each request over in this form.
struct SWineTrayData
{
    LONG hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    UINT uTimeout;
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
};

} // namespace

CFakeTray::CFakeTray()
{
    s_vRequests.clear();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CFakeTray::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Shell_TrayWnd";
    RegisterClassExW(&wc);
    // Topmost and newest: the first of its class a search finds.
    m_hWnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0,
                             0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

CFakeTray::~CFakeTray()
{
    if (m_hWnd != nullptr) {
        DestroyWindow(m_hWnd);
    }
    UnregisterClassW(L"Shell_TrayWnd", GetModuleHandleW(nullptr));
}

LRESULT CALLBACK CFakeTray::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA) {
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }
    const auto* pData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (pData == nullptr || pData->cbData < sizeof(SWineTrayData)) {
        return FALSE;
    }
    SWineTrayData data;
    std::memcpy(&data, pData->lpData, sizeof data);
    const wchar_t* pszVerb = pData->dwData == NIM_ADD      ? L"add"
                             : pData->dwData == NIM_MODIFY ? L"modify"
                             : pData->dwData == NIM_DELETE ? L"delete"
                                                           : L"other";
    data.szTip[127] = data.szInfo[255] = data.szInfoTitle[63] = L'\0';
    s_vRequests.push_back(std::wstring(pszVerb) + L" id=" + std::to_wstring(data.uID) +
                          L" window=" + std::to_wstring(data.hWnd) + L" message=" +
                          std::to_wstring(data.uCallbackMessage) + L" flags=" +
                          std::to_wstring(data.uFlags) + L" tip=" + data.szTip + L" info=" +
                          data.szInfo + L" title=" + data.szInfoTitle + L" infoflags=" +
                          std::to_wstring(data.dwInfoFlags));
    return TRUE;
}

} // namespace kiv::winrunner::test
