// The switches Windows starts a screensaver program with: "/s" to run it, "/p <window>" to show
// a preview inside that window, "/c" (or "/c:<window>") to configure it. "-" serves as "/", the
// letter may be of either case, and the window may follow a ":" instead of a space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::screensaver {

enum class EMode {
    None,      // no screensaver switch: the words are the movie's own
    Show,      // "/s"
    Preview,   // "/p <window>"
    Configure, // "/c"
    Refused,   // a switch that cannot be followed; strProblem says why
};

struct SArguments
{
    EMode mode = EMode::None;
    // The window the switch names (Preview: always; Configure: when given), as its number.
    std::uint64_t window = 0;
    std::wstring strProblem;
};

// The words after the program's path.
SArguments ParseArguments(const std::vector<std::wstring>& vWords);

} // namespace kiv::screensaver
