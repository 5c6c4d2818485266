#include "projector/ScreensaverArguments.h"

#include <cwctype>

namespace kiv::screensaver {
namespace {

// A window handle as Windows writes it on the command line: a positive decimal number.
bool ReadWindow(const std::wstring& strText, std::uint64_t& window)
{
    if (strText.empty() || strText.size() > 20) {
        return false;
    }
    std::uint64_t value = 0;
    for (wchar_t c : strText) {
        if (c < L'0' || c > L'9') {
            return false;
        }
        const std::uint64_t next = value * 10 + static_cast<std::uint64_t>(c - L'0');
        if (next < value) {
            return false;
        }
        value = next;
    }
    window = value;
    return value != 0;
}

} // namespace

SArguments ParseArguments(const std::vector<std::wstring>& vWords)
{
    SArguments arguments;
    if (vWords.empty()) {
        return arguments;
    }
    const std::wstring& strSwitch = vWords[0];
    const bool bSwitch = strSwitch.size() >= 2 && (strSwitch[0] == L'/' || strSwitch[0] == L'-') &&
                         (strSwitch.size() == 2 || strSwitch[2] == L':');
    if (!bSwitch) {
        return arguments;
    }
    const wchar_t letter = static_cast<wchar_t>(std::towlower(strSwitch[1]));
    // The window follows the ":" or comes as the next word.
    const std::wstring strWindow = strSwitch.size() > 3    ? strSwitch.substr(3)
                                   : strSwitch.size() == 3 ? std::wstring()
                                   : vWords.size() > 1     ? vWords[1]
                                                           : std::wstring();
    switch (letter) {
    case L's':
        arguments.mode = EMode::Show;
        break;
    case L'p':
        arguments.mode = EMode::Preview;
        if (!ReadWindow(strWindow, arguments.window)) {
            arguments.mode = EMode::Refused;
            arguments.strProblem = strWindow.empty()
                                       ? L"The preview switch /p needs the preview window's "
                                         L"handle."
                                       : L"The preview switch /p was given \"" + strWindow +
                                             L"\", which is no window handle.";
        }
        break;
    case L'c':
        arguments.mode = EMode::Configure;
        if (!ReadWindow(strWindow, arguments.window)) {
            arguments.window = 0;
        }
        break;
    default:
        break;
    }
    return arguments;
}

} // namespace kiv::screensaver
