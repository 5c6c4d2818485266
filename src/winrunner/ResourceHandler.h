// The movie's file requests as the host serves them: the pseudo-host prefix and "file://" name
// files under the current folder; anything else is tried as a path as it is.
#pragma once

#include <windows.h>

#include <objidl.h>

#include <string>

namespace kiv::winrunner {

// The path a requested URL names, given the process's current folder; empty when a URL meant for
// the current folder leads out of it (a ".." step, a drive).
std::wstring ResourcePath(const std::wstring& strUrl, const std::wstring& strCurrentFolder);

// The kit's resource handler: S_OK with a stream holding the whole file, E_FAIL to decline.
HRESULT ServeResource(LPCWSTR pszUrl, IStream** ppStream, void* hControl, void* pUser);

} // namespace kiv::winrunner
