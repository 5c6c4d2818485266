// The Mac plug-in hands calls over as a script that runs the function; the dispatcher only reads
// the XML invoke form, so the script is rewritten into it first.
#pragma once

#include <string>

namespace kiv::bridge {

// Empty when the script is no call the bridge movie makes (no "kiv", no argument list, or no
// comma between form id and parameters outside the probe).
std::wstring ConvertScriptCall(const std::wstring& script);
// The plug-in's script arrives as UTF-8.
std::wstring ConvertScriptCallUTF8(const std::string& scriptUTF8);

// The answer to a script call as the plug-in expects it: the string element, in UTF-8.
std::string ScriptCallAnswerUTF8(const std::wstring& resultText);

} // namespace kiv::bridge
