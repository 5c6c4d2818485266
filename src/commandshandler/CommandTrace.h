// The two trace lines of a call: what came in and what goes back.
#pragma once

#include <string>

namespace kiv::dispatch {

// function + " - " + parameter text + line feed.
std::wstring TraceCallLine(const std::wstring& strFunction, const std::wstring& strParams);

// result + "\nsize = " + its length + line feed. Variable values are never written out.
std::wstring TraceResultLine(const std::wstring& strFunction, const std::wstring& strResult);

} // namespace kiv::dispatch
