/*
 * POSIX side of the runner process. Start forks and execs the program with one pipe on its stdin
 * and one on its stdout. Send writes to the first pipe, ReadMore polls the second, and WaitForExit
 * and Kill reap the child. m_process is positive only while there is an unreaped child, and each
 * pipe field is -1 once closed; the destructor relies on both.
 */
#include "RunnerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kiv::headless::test {

CRunnerProcess::~CRunnerProcess()
{
    // A runner still alive is killed and reaped before its pipes are closed.
    if (m_process > 0) {
        Kill();
    }
    CloseInput();
    if (m_output >= 0) {
        close(static_cast<int>(m_output));
    }
}

bool CRunnerProcess::Start(const std::string& strProgram,
                           const std::vector<std::string>& vArguments,
                           const std::map<std::string, std::string>& extraEnvironment,
                           const std::string& strWorkingDirectory)
{
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0) {
        return false;
    }
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    // These point into the caller's strings, which stay alive through fork; execv needs the
    // trailing null entry.
    std::vector<char*> vArgv;
    vArgv.push_back(const_cast<char*>(strProgram.c_str()));
    for (const std::string& strArgument : vArguments) {
        vArgv.push_back(const_cast<char*>(strArgument.c_str()));
    }
    vArgv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        if (!m_strErrorFile.empty()) {
            const int error = open(m_strErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (error < 0) {
                _exit(125);
            }
            dup2(error, STDERR_FILENO);
            close(error);
        }
        // After dup2 the child closes all four original ends, so only its stdin and stdout hold
        // the pipes and the parent sees end of output when it exits.
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        // Distinct exit codes reach the caller through Finish: 126 for a failed chdir, 127 for a
        // failed execv.
        if (chdir(strWorkingDirectory.c_str()) != 0) {
            _exit(126);
        }
        // setenv runs in the child only, so it adds or overwrites names in the runner's
        // environment without touching the test's own.
        for (const auto& [strName, strValue] : extraEnvironment) {
            setenv(strName.c_str(), strValue.c_str(), 1);
        }
        execv(strProgram.c_str(), vArgv.data());
        _exit(127);
    }
    // The parent drops the child's ends; if the parent kept its copy of the write end open, reads
    // would never see end of output.
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return false;
    }
    // A runner that ended early must not take the test down with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    m_process = pid;
    m_input = toChild[1];
    m_output = fromChild[0];
    return true;
}

void CRunnerProcess::Send(const std::string& strLine)
{
    const std::string strBytes = strLine + "\n";
    std::size_t done = 0;
    // Loops over short writes. A failed write, for example after the runner closed its stdin with
    // SIGPIPE ignored, drops the rest of the line.
    while (m_input >= 0 && done < strBytes.size()) {
        const ssize_t wrote =
            write(static_cast<int>(m_input), strBytes.data() + done, strBytes.size() - done);
        if (wrote <= 0) {
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

void CRunnerProcess::CloseInput()
{
    if (m_input >= 0) {
        close(static_cast<int>(m_input));
        m_input = -1;
    }
}

bool CRunnerProcess::ReadMore(std::chrono::milliseconds timeout)
{
    pollfd fd = {static_cast<int>(m_output), POLLIN, 0};
    // poll returns 0 on timeout and -1 on error; neither case marks the output as ended.
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t got = read(static_cast<int>(m_output), chunk, sizeof chunk);
    // A read of zero bytes after poll reports readable means the child's stdout is closed.
    if (got <= 0) {
        m_bOutputEnded = true;
        return false;
    }
    m_strBuffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

int CRunnerProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_process > 0) {
        int status = 0;
        // WNOHANG checks without blocking, and the loop repeats every 5 ms until the deadline; a
        // child ended by a signal yields -1000, the same as a timeout.
        const pid_t done = waitpid(static_cast<pid_t>(m_process), &status, WNOHANG);
        if (done == static_cast<pid_t>(m_process)) {
            m_process = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            Kill();
            return -1000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1000;
}

void CRunnerProcess::Kill()
{
    kill(static_cast<pid_t>(m_process), SIGKILL);
    int status = 0;
    // A blocking waitpid reaps the killed child, so no zombie is left behind.
    waitpid(static_cast<pid_t>(m_process), &status, 0);
    m_process = -1;
}

} // namespace kiv::headless::test
