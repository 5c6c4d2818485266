/*
 * Reports no command line, since only Windows keeps one; vArgs is left as it was.
 */
#include "projector/CommandLine.h"

namespace kiv::projector {

bool ReadSystemCommandLine(std::vector<std::wstring>&)
{
    return false;
}

} // namespace kiv::projector
