// Turns the parameter text of a call into the argument list a command reads.
#pragma once

#include "system/Flavour.h"

#include <string>
#include <vector>

namespace kiv::bridge {

// The undecoded fields after the parameter marker; empty without a marker.
std::vector<std::wstring> CollectParameters(const std::wstring& parameterText);

// macArgumentStep strips the backslash-quote pair that script literals leave around each
// argument on the Mac.
std::wstring DecodeArgument(std::wstring field,
                            bool macArgumentStep = kBuildFlavour == EFlavour::Mac);

// CollectParameters followed by DecodeArgument of every field.
std::vector<std::wstring> CollectDecodedParameters(const std::wstring& parameterText,
                                                   bool macArgumentStep = kBuildFlavour ==
                                                                          EFlavour::Mac);

} // namespace kiv::bridge
