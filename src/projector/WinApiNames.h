// Windows' print-spooler header turns AddForm into a macro, which would rename the projector's and
// the package's AddForm in some translation units and not in others. Every unit that sees the
// projector sees the Windows headers first, with that name dropped.
#pragma once

#include "system/WinApiNames.h"

#ifdef _WIN32
#undef AddForm
#endif
