#include "projector/RunIdentity.h"

#include <unistd.h>

#include <ctime>
#include <functional>
#include <thread>

namespace kiv::projector {

std::uint32_t RunFolderNumber()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ticks =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                   static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
    const auto process = static_cast<std::uint32_t>(getpid());
    const auto thread =
        static_cast<std::uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    return ((ticks ^ process) & 0xFFFF0000u) | ((thread ^ process) & 0x0000FFFFu);
}

} // namespace kiv::projector
