// The last encoding of a command's result before it goes back to the player, applied to
// whatever the command returned.
#pragma once

#include <string>
#include <string_view>

namespace kiv::bridge {

// doubleBackslashes: the calling form exists and its movie is not a Flash 9 movie; the older
// bridge movie reads the result through a string literal that halves them again.
std::wstring EncodeResult(std::wstring resultText, bool doubleBackslashes);
// The same for a text the command keeps, written straight into the one string returned.
std::wstring EncodeResultText(std::wstring_view resultText, bool doubleBackslashes);
// The same for an answer that tends to come again whole, as the module description does for
// every form: the last text and its encoding are kept per thread and kind of movie, so a repeat
// costs a comparison and a copy.
std::wstring EncodeRepeatingResult(std::wstring resultText, bool doubleBackslashes);
// The same, step by step as the wire format states it: the reference EncodeResult is checked
// against.
std::wstring ReferenceEncodeResult(std::wstring resultText, bool doubleBackslashes);

// "<string>" + text + "</string>", the return value the player expects.
std::wstring WrapInStringElement(const std::wstring& text);

} // namespace kiv::bridge
