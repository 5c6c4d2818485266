// The runtime's wide path text to and from std::filesystem paths. The library's own wide
// conversions go through a locale and throw on anything outside it (every non-ASCII name under
// the C locale), so paths cross here as the system's own units instead.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path ToFsPath(const std::wstring& strPath);
std::wstring FromFsPath(const std::filesystem::path& path);
