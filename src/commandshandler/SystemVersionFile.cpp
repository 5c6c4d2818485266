/*
 * Scans the property list line by line for the version key and takes the following line as the
 * value; a missing file, a missing key or a key on the last line yields an empty string.
 */
#include "commandshandler/SystemVersionFile.h"

#include "system/SysFile.h"

namespace {

constexpr wchar_t kVersionKey[] = L"ProductUserVisibleVersion";
constexpr wchar_t kStringEnd[] = L"</string>";
// The tab and "<string>" in front of the value.
constexpr std::size_t kValueIndent = 9;

} // namespace

std::wstring ReadSystemVersionFile(const std::wstring& strPath)
{
    CSysFile file;
    if (!file.Open(strPath, L"r")) {
        return std::wstring();
    }
    std::wstring strLine;
    while (file.ReadStringTextMode(strLine)) {
        if (strLine.find(kVersionKey) == std::wstring::npos) {
            continue;
        }
        if (!file.ReadStringTextMode(strLine)) {
            return std::wstring();
        }
        const std::size_t end = strLine.find(kStringEnd);
        if (end != std::wstring::npos) {
            strLine.erase(end);
        }
        while (!strLine.empty() && (strLine.back() == L'\n' || strLine.back() == L'\r')) {
            strLine.pop_back();
        }
        // Example: a tab plus "<string>10.6.8</string>" is cut to the tab plus "<string>10.6.8",
        // then loses its nine leading characters to give "10.6.8"; a line of nine characters or
        // fewer gives an empty string.
        return strLine.size() > kValueIndent ? strLine.substr(kValueIndent) : std::wstring();
    }
    return std::wstring();
}
