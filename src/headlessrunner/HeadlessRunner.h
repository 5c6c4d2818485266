// One headless run: the projector's real start-up, the line protocol until the application ends,
// the real shutdown. Answers the process exit code.
#pragma once

#include "headlessrunner/RunnerOptions.h"

// The runner's own exit codes; any other code is the projector's.
inline constexpr int kStartupFailedExit = -1;
inline constexpr int kUsageErrorExit = 2;
// An input line could not be run and --keep-going was not given: the run stopped at that line.
inline constexpr int kLineFailedExit = 3;

int RunHeadless(const SRunnerOptions& options);
