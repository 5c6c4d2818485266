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

// The player reads every font it is given before the first frame, so the set stays small: for
// _sans, _serif and _typewriter (and the Japanese defaults) the system's match that also draws CJK
// text and symbols, or the plain match where none does; each file once.
SSystemFonts ChooseSystemFonts();

} // namespace kiv::linuxhost
