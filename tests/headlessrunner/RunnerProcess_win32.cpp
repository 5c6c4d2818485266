/*
 * Windows side of the runner process. Start builds a quoted command line and launches the program
 * with inherited anonymous pipes as its stdin and stdout. It stores the process handle and the
 * parent's two pipe ends as integers in the shared fields. ReadMore polls the output pipe with
 * PeekNamedPipe, so a read never blocks. WaitForExit and Kill close the process handle and set
 * m_process to -1, which the destructor checks. Unix-style paths are rewritten onto drive Z.
 */
#include "RunnerProcess.h"

#include <thread>
#include <windows.h>

namespace kiv::headless::test {

namespace {

// HANDLE and the long long fields convert through intptr_t, so a handle stored by FromHandle comes
// back unchanged.
HANDLE AsHandle(long long value)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value));
}

long long FromHandle(HANDLE handle)
{
    return static_cast<long long>(reinterpret_cast<intptr_t>(handle));
}

// The shell's quoting rule, so the child's command line splits back into the same words.
std::string QuoteArgument(const std::string& strArgument)
{
    // A nonempty argument with no space, tab or quote needs no quoting; an empty one becomes a
    // pair of quotes.
    if (!strArgument.empty() && strArgument.find_first_of(" \t\"") == std::string::npos) {
        return strArgument;
    }
    std::string strOut = "\"";
    std::size_t backslashes = 0;
    for (char c : strArgument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote; backslashes
        // elsewhere stay literal. E.g. say "hi" becomes "say \"hi\"".
        strOut.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        strOut += c;
    }
    strOut.append(backslashes * 2, '\\');
    return strOut + "\"";
}

// Build paths are Unix paths; Wine sees the root file system as drive Z.
std::string WindowsPath(std::string strPath)
{
    // E.g. /tmp/run.exe becomes Z:\tmp\run.exe; a relative path only has its slashes turned.
    if (!strPath.empty() && strPath[0] == '/') {
        strPath = "Z:" + strPath;
    }
    for (char& c : strPath) {
        c = c == '/' ? '\\' : c;
    }
    return strPath;
}

} // namespace

CRunnerProcess::~CRunnerProcess()
{
    // A runner still alive is terminated before the pipe handles are closed.
    if (m_process != -1) {
        Kill();
    }
    CloseInput();
    if (m_output != -1) {
        CloseHandle(AsHandle(m_output));
    }
}

bool CRunnerProcess::Start(const std::string& strProgram,
                           const std::vector<std::string>& vArguments,
                           const std::map<std::string, std::string>& extraEnvironment,
                           const std::string& strWorkingDirectory)
{
    // Both pipes are created inheritable so CreateProcessA can hand the child its ends.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, parentIn = nullptr, parentOut = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &parentIn, &inherit, 0)) {
        return false;
    }
    if (!CreatePipe(&parentOut, &childOut, &inherit, 0)) {
        CloseHandle(childIn);
        CloseHandle(parentIn);
        return false;
    }
    // The parent's ends are then made non-inheritable. A child holding the write end of its own
    // stdin would never see end of input after CloseInput.
    SetHandleInformation(parentIn, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(parentOut, HANDLE_FLAG_INHERIT, 0);
    HANDLE childError = GetStdHandle(STD_ERROR_HANDLE);
    if (!m_strErrorFile.empty()) {
        childError =
            CreateFileA(WindowsPath(m_strErrorFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                        &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (childError == INVALID_HANDLE_VALUE) {
            CloseHandle(childIn);
            CloseHandle(parentIn);
            CloseHandle(parentOut);
            CloseHandle(childOut);
            return false;
        }
    }

    // The converted program path is also the first word of the command line, so it becomes the
    // child's first argument.
    const std::string strPath = WindowsPath(strProgram);
    std::string strCommandLine = QuoteArgument(strPath);
    for (const std::string& strArgument : vArguments) {
        strCommandLine += " " + QuoteArgument(strArgument);
    }
    // With a null environment, CreateProcessA copies this process's environment. So each extra
    // variable is set here and its earlier value restored right after the launch.
    std::map<std::string, std::string> previous;
    for (const auto& [strName, strValue] : extraEnvironment) {
        char buffer[32768];
        const DWORD length = GetEnvironmentVariableA(strName.c_str(), buffer, sizeof buffer);
        // Anything not read back as a nonempty value is saved as empty, and an empty saved value
        // deletes the variable on restore.
        previous[strName] = length > 0 && length < sizeof buffer ? std::string(buffer, length) : "";
        SetEnvironmentVariableA(strName.c_str(), strValue.c_str());
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = childError;
    PROCESS_INFORMATION info = {};
    const BOOL bCreated =
        CreateProcessA(strPath.c_str(), strCommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       strWorkingDirectory.c_str(), &startup, &info);
    for (const auto& [strName, strValue] : previous) {
        SetEnvironmentVariableA(strName.c_str(), strValue.empty() ? nullptr : strValue.c_str());
    }
    // The parent closes the child's ends, so the output pipe breaks once the child exits.
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!m_strErrorFile.empty()) {
        CloseHandle(childError);
    }
    if (!bCreated) {
        CloseHandle(parentIn);
        CloseHandle(parentOut);
        return false;
    }
    // Only the process handle is kept; the thread handle is closed at once.
    CloseHandle(info.hThread);
    m_process = FromHandle(info.hProcess);
    m_input = FromHandle(parentIn);
    m_output = FromHandle(parentOut);
    return true;
}

void CRunnerProcess::Send(const std::string& strLine)
{
    const std::string strBytes = strLine + "\n";
    DWORD written = 0;
    // Nothing is written once CloseInput has run.
    if (m_input != -1) {
        WriteFile(AsHandle(m_input), strBytes.data(), static_cast<DWORD>(strBytes.size()), &written,
                  nullptr);
    }
}

void CRunnerProcess::CloseInput()
{
    if (m_input != -1) {
        CloseHandle(AsHandle(m_input));
        m_input = -1;
    }
}

bool CRunnerProcess::ReadMore(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        DWORD available = 0;
        // PeekNamedPipe fails once every write end is closed; that marks the output as ended.
        if (!PeekNamedPipe(AsHandle(m_output), nullptr, 0, nullptr, &available, nullptr)) {
            m_bOutputEnded = true;
            return false;
        }
        if (available > 0) {
            char chunk[4096];
            DWORD got = 0;
            // Reading no more than is available keeps ReadFile from blocking past the timeout.
            if (!ReadFile(AsHandle(m_output), chunk,
                          sizeof chunk < available ? sizeof chunk : available, &got, nullptr) ||
                got == 0) {
                m_bOutputEnded = true;
                return false;
            }
            m_strBuffer.append(chunk, got);
            return true;
        }
        // The pipe is polled every 2 ms until data arrives or the deadline passes.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int CRunnerProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    if (m_process == -1) {
        return -1000;
    }
    // A negative time left becomes 0, which still reports at once a runner that has already
    // exited.
    const DWORD ms = timeout.count() > 0 ? static_cast<DWORD>(timeout.count()) : 0;
    // A timeout or a failed wait kills the runner and reports -1000.
    if (WaitForSingleObject(AsHandle(m_process), ms) != WAIT_OBJECT_0) {
        Kill();
        return -1000;
    }
    DWORD code = 0;
    GetExitCodeProcess(AsHandle(m_process), &code);
    CloseHandle(AsHandle(m_process));
    m_process = -1;
    return static_cast<int>(code);
}

void CRunnerProcess::Kill()
{
    // The killed runner's exit code is 1000; the wait for it is capped at 5 seconds before the
    // handle is closed.
    TerminateProcess(AsHandle(m_process), 1000);
    WaitForSingleObject(AsHandle(m_process), 5000);
    CloseHandle(AsHandle(m_process));
    m_process = -1;
}

} // namespace kiv::headless::test
