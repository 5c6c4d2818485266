// The windows a program has made, for the test driver and the benchmarks that watch a program's
// windows from outside.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kiv::winrunner::test {

// The process's top-level windows of this class, front to back; bVisibleOnly leaves hidden ones
// out.
std::vector<HWND> TopWindows(DWORD processId, const std::wstring& strClass, bool bVisibleOnly);

// The first window of this class among hParent's children and theirs; null when there is none.
HWND ChildOfClass(HWND hParent, const std::wstring& strClass);

} // namespace kiv::winrunner::test
