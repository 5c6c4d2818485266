// Argument texts for direct movie-function calls. The form's RaiseEvent cuts an argument text at a
// separator, so the separator must not occur inside any argument.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kiv::events {

struct SDirectCallArguments
{
    std::wstring strText;
    std::wstring strSeparator;
};

// The arguments joined with a one-character separator that none of them holds: the unit separator
// U+001F when it is free (always, in practice), else the first free private-use character
// U+E000..U+F8FF. Empty when every candidate is taken. An empty list gives one empty argument.
std::optional<SDirectCallArguments>
JoinDirectCallArguments(const std::vector<std::wstring>& arguments);

} // namespace kiv::events
