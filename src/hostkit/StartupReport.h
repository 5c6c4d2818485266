// How a program that cannot start tells its user why. The reason always goes to the program's
// diagnostics (stderr; also the debugger output on Windows and the system log on the Mac), and a
// program with windows shows it in a message box as well, since a user who started it from a
// file manager sees no terminal. KIV_NO_ERROR_BOX=1 in the environment keeps the box away for
// tests and scripted runs; the diagnostics are written all the same.
#pragma once

#include <string>

namespace kiv::hostkit {

inline constexpr const char* kNoErrorBoxVariable = "KIV_NO_ERROR_BOX";

// True when KIV_NO_ERROR_BOX is set to anything but "" or "0".
bool IsErrorBoxSuppressed();

// "PROGRAM: start-up failed: REASON" (the reason defaults to strFallback when empty), one line:
// line breaks in the reason become spaces.
std::wstring StartupFailureLine(const std::wstring& strProgram, const std::wstring& strReason,
                                const std::wstring& strFallback);

} // namespace kiv::hostkit
