// The kivpack command line: build, inspect, extract. Exit codes: 0 done, 1 failed, 2 usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kiv::kivpack {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// `args` without the program name. Progress goes to `err` only when `showProgress`.
int RunKivpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool showProgress);

} // namespace kiv::kivpack
