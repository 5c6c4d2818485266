#include "system/MemoryAdvice.h"

#include <sys/mman.h>

#include <cstdint>

void AdviseLargeBuffer(void* pv, std::size_t length)
{
#ifdef MADV_HUGEPAGE
    // Only whole large pages inside the buffer; the rest of its mapping is not ours to advise.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(pv);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + length) & ~(kLargePage - 1);
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#else
    (void)pv;
    (void)length;
#endif
}
