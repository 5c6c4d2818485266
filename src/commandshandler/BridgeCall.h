// The three texts of a call, cut from the XML invoke request the player sends.
#pragma once

#include <string>

namespace kiv::bridge {

struct BridgeCall
{
    std::wstring functionName;
    std::wstring formId;
    std::wstring parameterText;
};

// Cuts by position, not by parsing XML: the player's requests are regular enough, and a piece
// that cannot be found simply stays empty.
BridgeCall CutBridgeCall(const std::wstring& request);

} // namespace kiv::bridge
