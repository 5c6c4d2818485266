// The system's fonts the player gets for device text, chosen once per run with fontconfig.
#pragma once

#include "linuxrunner/FormPage.h"

#include <string>
#include <vector>

namespace kiv::linuxhost {

struct SSystemFonts
{
    // Font files, served by their place in this list.
    std::vector<std::string> vFiles;
    SPageFonts page;
};

// The player reads every font it is given before the first frame, so the set stays small: the
// sans, serif and monospace matches and what covers symbols and CJK text, each file once.
SSystemFonts ChooseSystemFonts();

} // namespace kiv::linuxhost
