#include "system/MemoryAdvice.h"

#include <sys/mman.h>

#include <cstdint>

void AdviseLargeBuffer(void* pv, std::size_t length)
{
#ifdef MADV_HUGEPAGE
    // Only whole large pages inside the buffer; the rest of its mapping is not ours to advise.
    constexpr std::size_t kLargePage = std::size_t{2} * 1024 * 1024;
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(pv) % kLargePage;
    const std::size_t skip = misalignment == 0 ? 0 : kLargePage - misalignment;
    if (length <= skip) {
        return;
    }
    const std::size_t whole = (length - skip) / kLargePage * kLargePage;
    if (whole > 0) {
        madvise(static_cast<unsigned char*>(pv) + skip, whole, MADV_HUGEPAGE);
    }
#else
    (void)pv;
    (void)length;
#endif
}
