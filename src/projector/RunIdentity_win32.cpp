#include "projector/RunIdentity.h"

#include <windows.h>

namespace kiv::projector {

std::uint32_t RunFolderNumber()
{
    const DWORD process = GetCurrentProcessId();
    return ((GetTickCount() ^ process) & 0xFFFF0000u) |
           ((GetCurrentThreadId() ^ process) & 0x0000FFFFu);
}

} // namespace kiv::projector
