#include "shellmodule/ShellProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

class CPipe
{
public:
    CPipe()
    {
        // Close-on-exec, so a shell started by another thread cannot inherit our ends.
        if (pipe2(m_fds, O_CLOEXEC) != 0) {
            m_fds[0] = m_fds[1] = -1;
        }
    }
    ~CPipe()
    {
        CloseRead();
        CloseWrite();
    }
    CPipe(const CPipe&) = delete;
    CPipe& operator=(const CPipe&) = delete;

    bool IsOpen() const { return m_fds[0] >= 0; }
    int ReadEnd() const { return m_fds[0]; }
    int WriteEnd() const { return m_fds[1]; }
    void CloseRead() { CloseEnd(m_fds[0]); }
    void CloseWrite() { CloseEnd(m_fds[1]); }

private:
    static void CloseEnd(int& fd)
    {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    int m_fds[2];
};

// Reads whatever is ready; false once the stream has ended.
bool Drain(int fd, std::string& strOut)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            strOut.append(buffer, static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0) {
            return false;
        }
        if (errno != EINTR) {
            return errno == EAGAIN;
        }
    }
}

// Both pipes are read as data arrives: a child that fills one while we wait on the other would
// stall for good.
void CollectBoth(CPipe& out, CPipe& err, SShellRun& run)
{
    fcntl(out.ReadEnd(), F_SETFL, fcntl(out.ReadEnd(), F_GETFL) | O_NONBLOCK);
    fcntl(err.ReadEnd(), F_SETFL, fcntl(err.ReadEnd(), F_GETFL) | O_NONBLOCK);
    pollfd fds[2] = {{out.ReadEnd(), POLLIN, 0}, {err.ReadEnd(), POLLIN, 0}};
    std::string* targets[2] = {&run.strStdout, &run.strStderr};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && fds[i].revents != 0 && !Drain(fds[i].fd, *targets[i])) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

int WaitForExit(pid_t child)
{
    int waitStatus = 0;
    while (waitpid(child, &waitStatus, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    return WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : -1;
}

} // namespace

SShellRun CShellProcess::Run(const std::string& strCommandLine)
{
    SShellRun run;
    CPipe out;
    CPipe err;
    if (!out.IsOpen() || !err.IsOpen()) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return run;
    }
    posix_spawn_file_actions_adddup2(&actions, out.WriteEnd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.WriteEnd(), STDERR_FILENO);

    char shell[] = "/bin/sh";
    char option[] = "-c";
    std::string commandLine = strCommandLine;
    char* argv[] = {shell, option, &commandLine[0], nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, shell, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copies of the write ends must go, or the reads would never see the end.
    out.CloseWrite();
    err.CloseWrite();
    if (spawned != 0) {
        return run;
    }
    CollectBoth(out, err, run);
    run.status = WaitForExit(child);
    return run;
}
