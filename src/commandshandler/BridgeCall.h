// The three texts of a call, cut from the XML invoke request the player sends.
#pragma once

#include <string>
#include <string_view>

namespace kiv::bridge {

struct BridgeCall
{
    std::wstring functionName;
    std::wstring formId;
    std::wstring parameterText;
};

// The same texts, as views into the request they were cut from.
struct BridgeCallView
{
    std::wstring_view functionName;
    std::wstring_view formId;
    std::wstring_view parameterText;
};

// Cuts by position, not by parsing XML: the player's requests are regular enough, and a piece
// that cannot be found simply stays empty.
BridgeCallView CutBridgeCallView(std::wstring_view request);
BridgeCall CutBridgeCall(const std::wstring& request);

} // namespace kiv::bridge
