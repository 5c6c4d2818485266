// One headless run: the projector's real start-up, the line protocol until the application ends,
// the real shutdown. Answers the process exit code.
#pragma once

#include "headlessrunner/RunnerOptions.h"

int RunHeadless(const SRunnerOptions& options);
