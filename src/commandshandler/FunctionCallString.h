// Texts that make a movie run one of its own functions: the function-call string and the
// carriers it travels in.
#pragma once

#include <string>
#include <vector>

namespace kiv::bridge {

// functionName, then each field of argumentText (cut at separator, empty fields kept) behind
// "!}}v{}!"; an empty argumentText still gives one empty field.
std::wstring BuildFunctionCallString(const std::wstring& functionName,
                                     const std::wstring& argumentText,
                                     const std::wstring& separator);

// The fields of argumentText joined with "!}}v{}!", without the function name.
std::wstring JoinCallArguments(const std::wstring& argumentText, const std::wstring& separator);

// Invoke request for Flash 9 movies, which run function-call strings through one callback.
std::wstring BuildEventCallbackInvoke(const std::wstring& functionCallString);

// Loader socket message for Flash 8 movies on the Mac: UTF-8 and one terminating zero byte, which
// the returned bytes include. Empty when the text has no UTF-8 form.
std::string BuildSocketMessage(const std::wstring& functionCallString);

// What "collectEvents" answers for the queued function-call strings.
std::wstring JoinQueuedCalls(const std::vector<std::wstring>& functionCallStrings);

} // namespace kiv::bridge
