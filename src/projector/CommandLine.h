// The process's command line as the system keeps it.
#pragma once

#include <string>
#include <vector>

namespace kiv::projector {

// Windows: the command line split by the shell's rule, read afresh on every call. Elsewhere the
// system keeps no such text and the answer is false.
bool ReadSystemCommandLine(std::vector<std::wstring>& vArgs);

} // namespace kiv::projector
