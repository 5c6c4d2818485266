#include "projector/TempFileRegistry.h"

#include "system/SysStringHelper.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>

namespace {

constexpr int kSlots = 256;
constexpr std::size_t kSlotBytes = 1024;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

enum ESlotState : int { kFree = 0, kFilling = 1, kUsed = 2 };

char g_paths[kSlots][kSlotBytes];
std::atomic<int> g_state[kSlots];
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
std::once_flag g_installOnce;

void RemoveRegisteredPaths()
{
    for (int i = 0; i < kSlots; ++i) {
        if (g_state[i].load() == kUsed) {
            unlink(g_paths[i]);
        }
    }
    for (int i = kSlots - 1; i >= 0; --i) {
        if (g_state[i].load() == kUsed) {
            rmdir(g_paths[i]);
        }
    }
}

void OnTerminatingSignal(int sig)
{
    RemoveRegisteredPaths();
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
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, &g_previous[i]);
    }
}

} // namespace

CTempFileRegistry& CTempFileRegistry::GetSingleton()
{
    static CTempFileRegistry registry;
    return registry;
}

void CTempFileRegistry::Add(const std::wstring& strPath)
{
    const std::string path = CSysStringHelper::GetSingleton().ToUTF8(strPath);
    if (path.empty() || path.size() >= kSlotBytes) {
        return;
    }
    std::call_once(g_installOnce, InstallHandlers);
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (g_state[i].compare_exchange_strong(expected, kFilling)) {
            std::memcpy(g_paths[i], path.c_str(), path.size() + 1);
            g_state[i].store(kUsed);
            return;
        }
    }
}

void CTempFileRegistry::Forget(const std::wstring& strPath)
{
    const std::string path = CSysStringHelper::GetSingleton().ToUTF8(strPath);
    for (int i = 0; i < kSlots; ++i) {
        int expected = kUsed;
        if (std::strcmp(g_paths[i], path.c_str()) == 0 &&
            g_state[i].compare_exchange_strong(expected, kFilling)) {
            g_paths[i][0] = '\0';
            g_state[i].store(kFree);
        }
    }
}

void CTempFileRegistry::RemoveAllNow()
{
    RemoveRegisteredPaths();
}

int CTempFileRegistry::Count() const
{
    int count = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (g_state[i].load() == kUsed) {
            ++count;
        }
    }
    return count;
}
