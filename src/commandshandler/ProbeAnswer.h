// Answers to "kiv.hasEI", the bridge movie's check that it can call the host synchronously.
#pragma once

#include "system/Flavour.h"

#include <string>

namespace kiv::bridge {

// Windows: the next value of one process-wide counter, six digits zero-padded ("000000" first);
// safe from any thread. Mac: "yes".
std::wstring AnswerProbe(EFlavour flavour = kBuildFlavour);

// The Windows answer for a given count: at least six digits, zero-padded.
std::wstring FormatProbeCount(unsigned long count);

} // namespace kiv::bridge
