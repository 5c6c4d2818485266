// The numbers the private temporary folder's name is made from.
#pragma once

#include <cstdint>
#include <string>

namespace kiv::projector {

// ((milliseconds since system start ^ process id) & 0xFFFF0000) |
// ((thread id ^ process id) & 0x0000FFFF)
std::uint32_t RunFolderNumber();
// "wrd%x.~lk" of that number.
std::wstring RunFolderName(std::uint32_t number);

} // namespace kiv::projector
