// Reads the system version text out of the Mac's system version property list.
#pragma once

#include <string>

// The line after the one that names "ProductUserVisibleVersion", cut before "</string>", without
// its first nine characters (the tab and "<string>" in front of the value). Empty when the file
// does not open or the key is missing.
std::wstring ReadSystemVersionFile(const std::wstring& strPath);

// Where the Mac keeps that list.
inline constexpr wchar_t kSystemVersionFile[] = L"/System/Library/CoreServices/SystemVersion.plist";
