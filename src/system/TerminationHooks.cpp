#include "system/TerminationHooks.h"

#include <atomic>
#include <thread>

namespace {

constexpr int kSlots = 16;

std::atomic<CTerminationHooks::Hook> g_hooks[kSlots];
// Handlers inside RunAll: Remove waits for them, and a handler counts itself in before it reads a
// slot, so once a slot is cleared and the count seen at zero no call can reach the old hook.
std::atomic<int> g_running{0};

} // namespace

bool CTerminationHooks::Add(Hook hook)
{
    for (std::atomic<Hook>& slot : g_hooks) {
        Hook expected = nullptr;
        if (slot.compare_exchange_strong(expected, hook)) {
            return true;
        }
    }
    return false;
}

void CTerminationHooks::Remove(Hook hook)
{
    // One slot only: a library loaded twice added its hook twice.
    for (std::atomic<Hook>& slot : g_hooks) {
        Hook expected = hook;
        if (slot.compare_exchange_strong(expected, nullptr)) {
            break;
        }
    }
    while (g_running.load() > 0) {
        std::this_thread::yield();
    }
}

void CTerminationHooks::RunAll()
{
    g_running.fetch_add(1);
    for (std::atomic<Hook>& slot : g_hooks) {
        if (const Hook hook = slot.load()) {
            hook();
        }
    }
    g_running.fetch_sub(1);
}
