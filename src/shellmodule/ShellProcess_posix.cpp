#include "shellmodule/ShellProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>

// glibc declares it with _GNU_SOURCE, other systems nowhere.
extern char** environ; // NOLINT(readability-redundant-declaration)

namespace {

constexpr int kGroupSlots = 64;
// A slot taken for a shell about to start, so none starts that could not be remembered.
constexpr pid_t kReserved = -1;
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How often a running shell is checked for its end while its output stays quiet.
constexpr int kShellCheckMs = 100;
// How long EndAll waits for a shell between its start and its group being remembered.
constexpr long kStartingWaitNs = 1000000000L;

// Process groups (the shells' process ids) that may still have members.
std::atomic<pid_t> g_groups[kGroupSlots];
// Runs between starting their shell and remembering its group; they block the terminating
// signals meanwhile, so a handler never waits for the thread it interrupted.
std::atomic<int> g_starting{0};
std::atomic<bool> g_ending{false};

bool GroupHasMembers(pid_t group)
{
    return kill(-group, 0) == 0 || errno != ESRCH;
}

// An empty group's number may be handed to an unrelated process again: forget it early.
void ForgetEmptyGroups()
{
    for (std::atomic<pid_t>& slot : g_groups) {
        pid_t group = slot.load();
        if (group > 0 && !GroupHasMembers(group)) {
            slot.compare_exchange_strong(group, 0);
        }
    }
}

std::atomic<pid_t>* ReserveSlot()
{
    for (std::atomic<pid_t>& slot : g_groups) {
        pid_t expected = 0;
        if (slot.compare_exchange_strong(expected, kReserved)) {
            return &slot;
        }
    }
    return nullptr;
}

long NanosecondsSince(const timespec& start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec);
}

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

// Where one stream's bytes go: into its text up to the limit, then nowhere.
struct SStreamSink
{
    std::string* pText;
    bool* pCut;
    bool bKeep = true;
};

// A pipe's default capacity: no read gives more.
constexpr std::size_t kReadChunk = 65536;

// Reads whatever is ready, straight into the text's own storage; false once the stream has
// ended. The text grows geometrically up to the limit, so a byte is copied about once more.
bool Drain(int fd, SStreamSink& sink)
{
    std::string& text = *sink.pText;
    const std::size_t limit = CShellProcess::kOutputLimit;
    char discard[kReadChunk];
    for (;;) {
        const std::size_t kept = text.size();
        const bool bRoom = sink.bKeep && kept < limit;
        char* to = discard;
        std::size_t room = sizeof discard;
        if (bRoom) {
            if (text.capacity() - kept < kReadChunk) {
                text.reserve(std::min(limit, std::max(kept * 2, kept + kReadChunk)));
            }
            // No more than a pipe holds: the part made ready for the read is zeroed first.
            room = std::min(kReadChunk, std::min(text.capacity(), limit) - kept);
            text.resize(kept + room);
            to = &text[kept];
        }
        const ssize_t got = read(fd, to, room);
        if (bRoom) {
            text.resize(kept + static_cast<std::size_t>(got > 0 ? got : 0));
        }
        if (got > 0) {
            if (!bRoom && sink.bKeep) {
                *sink.pCut = true;
            }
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

int StatusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    return WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : -1;
}

// True once the shell has ended, with its status.
bool HasEnded(pid_t child, int& status)
{
    int waitStatus = 0;
    pid_t done = 0;
    do {
        done = waitpid(child, &waitStatus, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) {
        return false;
    }
    status = done < 0 ? -1 : StatusOf(waitStatus);
    return true;
}

int WaitForExit(pid_t child)
{
    int waitStatus = 0;
    while (waitpid(child, &waitStatus, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return StatusOf(waitStatus);
}

// Both pipes are read as data arrives: a child that fills one while we wait on the other would
// stall for good. The shell is watched meanwhile, since its end starts the grace period.
void Collect(CPipe& out, CPipe& err, pid_t child, SShellRun& run)
{
    using Clock = std::chrono::steady_clock;
    fcntl(out.ReadEnd(), F_SETFL, fcntl(out.ReadEnd(), F_GETFL) | O_NONBLOCK);
    fcntl(err.ReadEnd(), F_SETFL, fcntl(err.ReadEnd(), F_GETFL) | O_NONBLOCK);
    pollfd fds[2] = {{out.ReadEnd(), POLLIN, 0}, {err.ReadEnd(), POLLIN, 0}};
    SStreamSink sinks[2] = {{&run.strStdout, &run.bStdoutCut}, {&run.strStderr, &run.bStderrCut}};
    int open = 2;
    bool bEnded = false;
    Clock::time_point deadline;
    while (open > 0) {
        int timeout = kShellCheckMs;
        if (!bEnded && HasEnded(child, run.status)) {
            bEnded = true;
            deadline = Clock::now() + std::chrono::seconds(CShellProcess::kOutputGraceSeconds);
        }
        if (bEnded) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                break;
            }
            timeout = static_cast<int>(left);
        }
        const int ready = poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; ready > 0 && i < 2; ++i) {
            if (fds[i].fd >= 0 && fds[i].revents != 0 && !Drain(fds[i].fd, sinks[i])) {
                fds[i].fd = -1;
                --open;
            }
        }
        // Standard error only stands in for an empty standard output: once there is output,
        // what it wrote is of no use and is not kept.
        if (sinks[1].bKeep && !run.strStdout.empty()) {
            sinks[1].bKeep = false;
            std::string().swap(run.strStderr);
            run.bStderrCut = false;
        }
    }
    if (!bEnded) {
        run.status = WaitForExit(child);
    }
}

// Starts the shell as the leader of a new process group, remembered before the terminating
// signals can reach this thread again. -1 when it did not start.
pid_t StartShell(const std::string& strCommandLine, CPipe& out, CPipe& err)
{
    sigset_t ending;
    sigemptyset(&ending);
    for (const int sig : kEndingSignals) {
        sigaddset(&ending, sig);
    }
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    g_starting.fetch_add(1);
    pid_t child = -1;
    std::atomic<pid_t>* slot = g_ending.load() ? nullptr : ReserveSlot();
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (slot != nullptr && posix_spawn_file_actions_init(&actions) == 0) {
        if (posix_spawnattr_init(&attributes) == 0) {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_adddup2(&actions, out.WriteEnd(), STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions, err.WriteEnd(), STDERR_FILENO);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
            posix_spawnattr_setpgroup(&attributes, 0);
            // The shell gets the mask this thread had, not the one held for the start.
            posix_spawnattr_setsigmask(&attributes, &previous);
            char shell[] = "/bin/sh";
            char option[] = "-c";
            std::string commandLine = strCommandLine;
            char* argv[] = {shell, option, &commandLine[0], nullptr};
            pid_t started = 0;
            if (posix_spawn(&started, shell, &actions, &attributes, argv, environ) == 0) {
                // Where posix_spawn returns before the shell runs, the group exists from here
                // on all the same; once the shell has run, this fails harmlessly.
                setpgid(started, started);
                child = started;
            }
            posix_spawnattr_destroy(&attributes);
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    if (slot != nullptr) {
        slot->store(child > 0 ? child : 0);
    }
    g_starting.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return child;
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
    ForgetEmptyGroups();
    const pid_t child = StartShell(strCommandLine, out, err);
    // Our copies of the write ends must go, or the reads would never see the end.
    out.CloseWrite();
    err.CloseWrite();
    if (child < 0) {
        return run;
    }
    Collect(out, err, child, run);
    ForgetEmptyGroups();
    return run;
}

void CShellProcess::EndAll()
{
    g_ending.store(true);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (g_starting.load() > 0 && NanosecondsSince(start) < kStartingWaitNs) {
        sched_yield();
    }
    for (std::atomic<pid_t>& slot : g_groups) {
        pid_t group = slot.load();
        if (group > 0 && slot.compare_exchange_strong(group, 0)) {
            kill(-group, SIGKILL);
        }
    }
}

void CShellProcess::AllowRuns()
{
    g_ending.store(false);
}
