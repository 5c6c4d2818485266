// Every fixed text of the movie/host bridge. The bridge movie on the other side matches these
// character for character, so none of them may change.
#pragma once

#include <cstddef>

namespace kiv::bridge::tokens {

// Characters in a token, without its terminating zero.
template <std::size_t N> constexpr std::size_t Length(const wchar_t (&)[N])
{
    return N - 1;
}

// Parameter text of a call.
inline constexpr wchar_t kParameterMarker[] = L"<{kest}>";
inline constexpr wchar_t kParameterMarkerXml[] = L"&lt;{kest}&gt;";
inline constexpr wchar_t kScriptArgumentSeparator[] = L"<{kestp}>";
inline constexpr wchar_t kArgumentSeparator[] = L",";

// Escapes inside arguments and results.
inline constexpr wchar_t kCommaEscape[] = L"@co@";
inline constexpr wchar_t kCommaEscapeShort[] = L"@c@";
inline constexpr wchar_t kQuoteEscape[] = L"@dq@";
inline constexpr wchar_t kQuoteEscapeShort[] = L"@q@";
inline constexpr wchar_t kAmpersandEscape[] = L"@amp@";
// Decoded before the single escapes they are made of.
inline constexpr wchar_t kQuotedCEscape[] = L"@q@c@q@";
inline constexpr wchar_t kQuotedCommaEscape[] = L"@c@q@c@";

// Host-to-movie texts.
inline constexpr wchar_t kFieldSeparator[] = L"!}}v{}!";
inline constexpr wchar_t kSocketNameValueSeparator[] = L"!}}^{}!";
inline constexpr wchar_t kQueuedCallSeparator[] = L"!!!{}event{{!!!";
inline constexpr wchar_t kCallFunctionVariable[] = L"kiv.__callFunction";
inline constexpr wchar_t kDispatchEventFunction[] = L"kiv.__dispatchEvent";
inline constexpr wchar_t kEventCallbackFunction[] = L"KIVAS3EVENTCALLBACK";

// Line-break escapes of the script form.
inline constexpr wchar_t kEscapedBackslashN[] = L"@@<{dbsn}>@@";
inline constexpr wchar_t kEscapedLineFeed[] = L"@@<{sbsn}>@@";
inline constexpr wchar_t kEscapedBackslashR[] = L"@@<{dbsr}>@@";
inline constexpr wchar_t kEscapedCarriageReturn[] = L"@@<{sbsr}>@@";

// Pieces of the script form that the conversion looks for.
inline constexpr wchar_t kScriptFunctionStart[] = L"kiv";
inline constexpr wchar_t kScriptArgumentsStart[] = L"(";
inline constexpr wchar_t kScriptArgumentsEnd[] = L")) ; } catch (e) {";

// Pieces of the XML invoke form.
inline constexpr wchar_t kInvokeStart[] = L"<invoke name=\"";
inline constexpr wchar_t kInvokeReturnTypeXml[] = L"\" returntype=\"xml\"><arguments>";
inline constexpr wchar_t kInvokeEnd[] = L"</arguments></invoke>";
inline constexpr wchar_t kStringStart[] = L"<string>";
inline constexpr wchar_t kStringEnd[] = L"</string>";

// XML entities the bridge reads or writes.
inline constexpr wchar_t kXmlQuote[] = L"&quot;";
inline constexpr wchar_t kXmlApostrophe[] = L"&apos;";
inline constexpr wchar_t kXmlLessThan[] = L"&lt;";
inline constexpr wchar_t kXmlGreaterThan[] = L"&gt;";
inline constexpr wchar_t kXmlAmpersand[] = L"&amp;";

// Reserved calls the bridge movie makes at start.
inline constexpr wchar_t kProbeFunction[] = L"kiv.hasEI";
inline constexpr wchar_t kInitialiseFunction[] = L"kiv.initialise";
inline constexpr wchar_t kInitFormsFunction[] = L"kiv.initforms";
inline constexpr wchar_t kInitPpsvFunction[] = L"kiv.initppsv";
inline constexpr wchar_t kFlash9ReadyFunction[] = L"kiv.flash9ready";

} // namespace kiv::bridge::tokens
