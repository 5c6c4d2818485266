#include "projector/TempFileRegistry.h"

#include "system/SysStringHelper.h"
#include "system/TerminationHooks.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

constexpr int kSlots = 256;
constexpr int kFolderSlots = 32;
constexpr std::size_t kSlotBytes = 1024;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct SFolder
{
    int fd = -1;
    char path[kSlotBytes] = {};
};

// Every slot is written with the terminating signals blocked in the writing thread and under
// g_busy, which the handler takes too; so the handler never sees half a slot, and never waits for
// the thread it interrupted.
std::atomic<bool> g_busy{false};
char g_paths[kSlots][kSlotBytes];
bool g_used[kSlots];
SFolder g_folders[kFolderSlots];
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
std::once_flag g_installOnce;

void Lock()
{
    while (g_busy.exchange(true, std::memory_order_acquire)) {
        sched_yield();
    }
}

void Unlock()
{
    g_busy.store(false, std::memory_order_release);
}

// Holds g_busy with the terminating signals blocked in this thread.
class CSlotsLock
{
public:
    CSlotsLock()
    {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int sig : kSignals) {
            sigaddset(&ending, sig);
        }
        pthread_sigmask(SIG_BLOCK, &ending, &m_previous);
        Lock();
    }
    ~CSlotsLock()
    {
        Unlock();
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    CSlotsLock(const CSlotsLock&) = delete;
    CSlotsLock& operator=(const CSlotsLock&) = delete;

private:
    sigset_t m_previous;
};

#if defined(__linux__)
// Reading a folder without opendir: getdents64 allocates nothing, so the handler may call it.
constexpr bool kCanEmptyFolders = true;
// Deeper folders inside a run's folder are left to the ordinary shutdown.
constexpr int kMaxDepth = 8;
// A pass rereads the folder from its start, since entries removed while reading may hide others.
constexpr int kMaxPasses = 8;
constexpr std::size_t kDirentBytes = 8192;

// The kernel's record for one entry, as getdents64 fills the buffer.
struct SKernelDirent
{
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

alignas(8) char g_direntBuffers[kMaxDepth][kDirentBytes];

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void EmptyFolder(int folder, int depth);

// True when the entry is gone.
bool RemoveEntry(int folder, const char* name, int depth)
{
    if (unlinkat(folder, name, 0) == 0) {
        return true;
    }
    // Linux says EISDIR for a folder, POSIX EPERM.
    if ((errno != EISDIR && errno != EPERM) || depth + 1 >= kMaxDepth) {
        return false;
    }
    const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) {
        EmptyFolder(inner, depth + 1);
        close(inner);
    }
    return unlinkat(folder, name, AT_REMOVEDIR) == 0;
}

// Only async-signal-safe calls, on a buffer of its own per depth.
void EmptyFolder(int folder, int depth)
{
    char* buffer = g_direntBuffers[depth];
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (lseek(folder, 0, SEEK_SET) != 0) {
            return;
        }
        bool bRemoved = false;
        for (;;) {
            const long got = syscall(SYS_getdents64, folder, buffer, kDirentBytes);
            if (got <= 0) {
                break;
            }
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const SKernelDirent*>(buffer + at);
                at += entry->length;
                if (!IsDotOrDotDot(entry->name)) {
                    bRemoved = RemoveEntry(folder, entry->name, depth) || bRemoved;
                }
            }
        }
        if (!bRemoved) {
            return;
        }
    }
}
#else
// Without a safe way to read a folder, its files keep slots of their own.
constexpr bool kCanEmptyFolders = false;

void EmptyFolder(int /*folder*/, int /*depth*/) {}
#endif

// Called with g_busy held.
void RemoveRegisteredPaths()
{
    for (int i = 0; i < kSlots; ++i) {
        if (g_used[i]) {
            unlink(g_paths[i]);
        }
    }
    for (SFolder& folder : g_folders) {
        if (folder.fd >= 0) {
            EmptyFolder(folder.fd, 0);
            rmdir(folder.path);
        }
    }
    for (int i = kSlots - 1; i >= 0; --i) {
        if (g_used[i]) {
            rmdir(g_paths[i]);
        }
    }
}

void OnTerminatingSignal(int sig)
{
    // The processes the run started go first: they could still be writing into its folder.
    CTerminationHooks::RunAll();
    Lock();
    RemoveRegisteredPaths();
    Unlock();
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        if (kSignals[i] == sig) {
            sigaction(sig, &g_previous[i], nullptr);
        }
    }
    raise(sig);
}

void InstallHandlers()
{
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        // Only a signal that would end the run gets the cleanup: one the parent ignored (nohup)
        // stays ignored, and a handler someone else installed stays theirs.
        struct sigaction inherited;
        if (sigaction(kSignals[i], nullptr, &inherited) != 0 || inherited.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = OnTerminatingSignal;
        // A second terminating signal waits until the first one's cleanup is done.
        sigemptyset(&action.sa_mask);
        for (const int other : kSignals) {
            sigaddset(&action.sa_mask, other);
        }
        sigaction(kSignals[i], &action, &g_previous[i]);
    }
}

// Called with g_busy held: whether a remembered folder already covers the path.
bool InRememberedFolder(const std::string& path)
{
    if (!kCanEmptyFolders) {
        return false;
    }
    for (const SFolder& folder : g_folders) {
        const std::size_t length = std::strlen(folder.path);
        if (folder.fd >= 0 && path.size() > length + 1 &&
            path.compare(0, length, folder.path) == 0 && path[length] == '/') {
            return true;
        }
    }
    return false;
}

} // namespace

CTempFileRegistry& CTempFileRegistry::GetSingleton()
{
    static CTempFileRegistry registry;
    return registry;
}

void CTempFileRegistry::AddFolder(const std::wstring& strPath)
{
    std::string path = CSysStringHelper::GetSingleton().PathToNative(strPath);
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path.empty() || path.size() >= kSlotBytes) {
        return;
    }
    std::call_once(g_installOnce, InstallHandlers);
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        CSlotsLock lock;
        for (SFolder& folder : g_folders) {
            if (folder.fd < 0) {
                std::memcpy(folder.path, path.c_str(), path.size() + 1);
                folder.fd = fd;
                return;
            }
        }
    }
    if (fd >= 0) {
        close(fd);
    }
    Add(strPath);
}

void CTempFileRegistry::Add(const std::wstring& strPath)
{
    const std::string path = CSysStringHelper::GetSingleton().PathToNative(strPath);
    if (path.empty() || path.size() >= kSlotBytes) {
        return;
    }
    std::call_once(g_installOnce, InstallHandlers);
    CSlotsLock lock;
    if (InRememberedFolder(path)) {
        return;
    }
    for (int i = 0; i < kSlots; ++i) {
        if (!g_used[i]) {
            std::memcpy(g_paths[i], path.c_str(), path.size() + 1);
            g_used[i] = true;
            return;
        }
    }
}

void CTempFileRegistry::Forget(const std::wstring& strPath)
{
    std::string path = CSysStringHelper::GetSingleton().PathToNative(strPath);
    CSlotsLock lock;
    for (int i = 0; i < kSlots; ++i) {
        if (g_used[i] && path == g_paths[i]) {
            g_used[i] = false;
            g_paths[i][0] = '\0';
        }
    }
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    for (SFolder& folder : g_folders) {
        if (folder.fd >= 0 && path == folder.path) {
            close(folder.fd);
            folder.fd = -1;
            folder.path[0] = '\0';
        }
    }
}

void CTempFileRegistry::RemoveAllNow()
{
    CSlotsLock lock;
    RemoveRegisteredPaths();
}

int CTempFileRegistry::Count() const
{
    CSlotsLock lock;
    int count = 0;
    for (int i = 0; i < kSlots; ++i) {
        count += g_used[i] ? 1 : 0;
    }
    for (const SFolder& folder : g_folders) {
        count += folder.fd >= 0 ? 1 : 0;
    }
    return count;
}
