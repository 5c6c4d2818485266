// The two trace lines of a call: what came in and what goes back.
#pragma once

#include <string>
#include <string_view>

namespace kiv::dispatch {

// function + " - " + parameter text + line feed, built in one buffer: a call's parameters may be
// many megabytes.
std::wstring TraceCallLine(std::wstring_view function, std::wstring_view params);

// result + "\nsize = " + its length + line feed. Variable values are never written out.
std::wstring TraceResultLine(const std::wstring& strFunction, const std::wstring& strResult);

} // namespace kiv::dispatch
