// Drives a packaged winrunner from outside, the way a user and the movie would: starts it, finds
// its windows, sends them real messages and input, talks to the stand-in player control of a form
// through its automation channel, and reads the exit code.
#pragma once

#include <windows.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace kiv::winrunner::test {

class CWinDriver
{
public:
    CWinDriver();
    ~CWinDriver();
    CWinDriver(const CWinDriver&) = delete;
    CWinDriver& operator=(const CWinDriver&) = delete;

    // Starts the program in its folder; extraEnvironment replaces or adds variables.
    // strArguments follow the program's quoted path on its command line. With strOutputFile the
    // program's stdout and stderr go to that file.
    bool Start(const std::wstring& strProgram, const std::wstring& strFolder,
               const std::map<std::wstring, std::wstring>& extraEnvironment,
               const std::wstring& strArguments = {}, const std::wstring& strOutputFile = {});
    // The process's exit code once it ended; kStillRunning when it had to be killed.
    static constexpr DWORD kStillRunning = 0xDEAD;
    DWORD WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool HasExited() const;

    // Visible form windows of the program with this title; null when none came in time.
    HWND WaitForForm(const std::wstring& strTitle,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Every form window of the program, visible or not.
    std::vector<HWND> Forms() const;
    // A visible top-level window of the program with this class (dialogs: "#32770"); null when
    // none came in time or the program ended.
    HWND WaitForWindow(const std::wstring& strClass,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Whether the program has a visible top-level window of this class now.
    bool HasWindow(const std::wstring& strClass) const;
    // The texts of a window's children joined by "|" (a dialog's labels, buttons, fields).
    static std::wstring ChildTexts(HWND hWnd);
    DWORD ProcessId() const { return m_process.dwProcessId; }
    // The stand-in control's window inside a form; null when there is none.
    static HWND StandInOf(HWND hForm);

    // One automation request to a form's stand-in; the answer, or "(no reply)".
    std::wstring Ask(HWND hForm, ULONG_PTR command, const std::wstring& strText = {});
    // "The movie" of a form calls function with the parameter text of the arguments; the answer
    // the host returned.
    std::wstring Call(HWND hForm, const std::wstring& strFunction, int formId,
                      const std::vector<std::wstring>& vArguments = {});
    // The stand-in's record of a form's requests.
    std::wstring Log(HWND hForm) { return Ask(hForm, 2); }

    // Lets the UI of the program run until the condition holds or the time is up.
    template <class Condition>
    static bool WaitUntil(Condition condition, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            Pump(20);
        }
        return true;
    }
    static void Pump(DWORD milliseconds);

private:
    static LRESULT CALLBACK ReplyWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    PROCESS_INFORMATION m_process = {};
    HWND m_hReplyWindow = nullptr;
    static std::wstring s_strReply;
    static bool s_bReplied;
};

// The notification area as the program's shell call reaches it under Wine: a window of class
// "Shell_TrayWnd" that receives each icon request as WM_COPYDATA and records it as a line
// "add|modify|delete id=<id> window=<handle as a number> message=<n> flags=<n> tip=<t> info=<t>
// title=<t> infoflags=<n>".
class CFakeTray
{
public:
    CFakeTray();
    ~CFakeTray();
    CFakeTray(const CFakeTray&) = delete;
    CFakeTray& operator=(const CFakeTray&) = delete;

    bool IsUp() const { return m_hWnd != nullptr; }
    static const std::vector<std::wstring>& Requests() { return s_vRequests; }

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_hWnd = nullptr;
    static std::vector<std::wstring> s_vRequests;
};

// A library every system has that is neither a player control nor a kiosk kit; empty when it
// cannot be read.
std::vector<unsigned char> SystemLibraryBytes();

// The bridge's parameter text for plain string arguments, as the movie's bridge code sends it.
std::wstring ParameterText(const std::vector<std::wstring>& vArguments);
// The invoke request the player hands over for a call.
std::wstring InvokeRequest(const std::wstring& strFunction, int formId,
                           const std::wstring& strParameterText);

} // namespace kiv::winrunner::test
