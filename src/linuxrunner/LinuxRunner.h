// One run of a packaged application on GTK: host, kit, windows and the main loop.
#pragma once

#include "linuxrunner/LinuxOptions.h"

inline constexpr int kLinuxStartupFailed = 255;
inline constexpr int kLinuxUsageError = 2;

// GTK is initialised. Returns the process's exit code.
int RunLinux(SLinuxOptions options);
