// Turns the parameter text of a call into the argument list a command reads.
#pragma once

#include "system/Flavour.h"

#include <string>
#include <string_view>
#include <vector>

namespace kiv::bridge {

// The undecoded fields after the parameter marker; empty without a marker.
std::vector<std::wstring> CollectParameters(const std::wstring& parameterText);

// macArgumentStep strips the backslash-quote pair that script literals leave around each
// argument on the Mac.
std::wstring DecodeArgument(std::wstring field,
                            bool macArgumentStep = kBuildFlavour == EFlavour::Mac);
void DecodeArgumentInPlace(std::wstring& field, bool macArgumentStep);

// CollectParameters followed by DecodeArgument of every field, in one pass over the text for
// arguments without escapes.
std::vector<std::wstring> CollectDecodedParameters(std::wstring_view parameterText,
                                                   bool macArgumentStep = kBuildFlavour ==
                                                                          EFlavour::Mac);

// The same into a list the caller keeps: its strings are reused, so a call whose arguments fit
// what the last call left allocates nothing. The list ends holding exactly the arguments.
void CollectDecodedParametersInto(std::wstring_view parameterText,
                                  std::vector<std::wstring>& arguments,
                                  bool macArgumentStep = kBuildFlavour == EFlavour::Mac);

// The parameter text the bridge movie sends for these arguments: each escaped ("," "@co@",
// '"' "@dq@", "&" "@amp@"), quoted, behind the parameter marker; empty without arguments.
std::wstring EncodeMovieArguments(const std::vector<std::wstring>& arguments);

// The same, step by step as the wire format states it: the reference the fast path is checked
// against.
std::vector<std::wstring> ReferenceCollectDecodedParameters(const std::wstring& parameterText,
                                                            bool macArgumentStep);

} // namespace kiv::bridge
