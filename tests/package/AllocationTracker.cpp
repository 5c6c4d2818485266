/*
 * Measures the largest single allocation a test makes. When KIV_TRACK_ALLOCATIONS is defined, the
 * global new and delete operators are replaced with malloc and free wrappers that report every
 * requested size into one shared atomic. A test calls ResetLargestAllocation, runs the code under
 * test, then reads LargestAllocation. AllocationsTracked tells the test whether the reading means
 * anything in this build.
 */
#include "AllocationTracker.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_largest{0};

[[maybe_unused]] void Track(std::size_t size)
{
    // compare_exchange_weak reloads `seen` when it fails. The loop therefore stops as soon as the
    // stored value is at least `size` or the swap succeeds, and a larger value stored meanwhile by
    // another thread is never lowered.
    std::size_t seen = g_largest.load();
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}

} // namespace

namespace kiv::package::test {

#ifdef KIV_TRACK_ALLOCATIONS
bool AllocationsTracked()
{
    return true;
}
#else
bool AllocationsTracked()
{
    return false;
}
#endif

void ResetLargestAllocation()
{
    g_largest = 0;
}

std::size_t LargestAllocation()
{
    return g_largest;
}

} // namespace kiv::package::test

#ifdef KIV_TRACK_ALLOCATIONS
namespace {

void* Allocate(std::size_t size)
{
    Track(size);
    // Zero-byte requests are turned into one byte, because malloc(0) may return null and
    // AllocateOrThrow would treat that as a failure.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size)
{
    if (void* p = Allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

// Every delete form calls free, because every new form above allocates with malloc.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
#endif
