#include "commandshandler/DirectCallArguments.h"

namespace kiv::events {

namespace {

constexpr wchar_t kUnitSeparator = 0x001F;
constexpr wchar_t kPrivateUseFirst = 0xE000;
constexpr wchar_t kPrivateUseLast = 0xF8FF;

bool IsFree(wchar_t candidate, const std::vector<std::wstring>& arguments)
{
    for (const std::wstring& argument : arguments) {
        if (argument.find(candidate) != std::wstring::npos) {
            return false;
        }
    }
    return true;
}

std::optional<wchar_t> FreeSeparator(const std::vector<std::wstring>& arguments)
{
    if (IsFree(kUnitSeparator, arguments)) {
        return kUnitSeparator;
    }
    for (wchar_t candidate = kPrivateUseFirst; candidate <= kPrivateUseLast; ++candidate) {
        if (IsFree(candidate, arguments)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<SDirectCallArguments>
JoinDirectCallArguments(const std::vector<std::wstring>& arguments)
{
    const std::optional<wchar_t> separator = FreeSeparator(arguments);
    if (!separator) {
        return std::nullopt;
    }
    SDirectCallArguments joined{std::wstring(), std::wstring(1, *separator)};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            joined.strText += joined.strSeparator;
        }
        joined.strText += arguments[i];
    }
    return joined;
}

} // namespace kiv::events
