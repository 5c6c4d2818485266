// The XML a Flash player writes and reads around an ExternalInterface call: its invoke request,
// the escapes it puts into string elements and takes out of an answer. Hosts that stand in for a
// player (the headless runner, the web page bridge) and tests build the same texts from here.
#pragma once

#include <string>
#include <vector>

namespace kiv::bridge {

// "&", "<", ">", '"' and "'" as the entities a player writes.
std::wstring PlayerXmlEscaped(const std::wstring& text);

// "&lt;", "&gt;", "&quot;", "&apos;" and "&amp;" back to their characters, in one pass, so an
// escaped entity ("&amp;lt;") comes back as the entity's text.
std::wstring UndoPlayerXmlEscapes(const std::wstring& text);

// The invoke request for a call of function with string arguments, everything escaped.
std::wstring BuildPlayerInvoke(const std::wstring& function,
                               const std::vector<std::wstring>& stringArguments);

} // namespace kiv::bridge
