// The flavour as a preprocessor value, for code one flavour must not see at all. A build may set
// KIV_FLAVOUR_WINDOWS to 0 or 1 itself; otherwise the target platform decides.
#pragma once

#ifndef KIV_FLAVOUR_WINDOWS
#ifdef _WIN32
#define KIV_FLAVOUR_WINDOWS 1
#else
#define KIV_FLAVOUR_WINDOWS 0
#endif
#endif
