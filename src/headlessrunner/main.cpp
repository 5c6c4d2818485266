/*
 * Entry point of the headless runner: it parses the arguments into options, answers help and
 * version requests directly, and otherwise hands the options to RunHeadless, whose result becomes
 * the process exit code.
 */
#include "headlessrunner/HeadlessOutput.h"
#include "headlessrunner/HeadlessRunner.h"
#include "headlessrunner/ProgramArguments.h"
#include "headlessrunner/RunnerOptions.h"

#include <cstdio>
#include <exception>

namespace {

int Run(int argc, char** argv)
{
    PrepareConsoleStreams();
    SRunnerOptions options;
    std::wstring strError;
    // A parse failure prints the reason and the usage to stderr and exits with the usage-error
    // code before anything runs.
    if (!ParseRunnerOptions(ProgramArguments(argc, argv), options, strError)) {
        WriteText(stderr, L"headlessrunner: " + strError + L"\n" + RunnerUsage() + L"\n");
        return kUsageErrorExit;
    }
    switch (options.action) {
    case SRunnerOptions::EAction::Help:
        WriteText(stdout, RunnerHelp());
        return 0;
    case SRunnerOptions::EAction::Version:
        WriteText(stdout, RunnerVersion() + L"\n");
        return 0;
    case SRunnerOptions::EAction::Run:
        break;
    }
    return RunHeadless(options);
}

} // namespace

int main(int argc, char** argv)
{
    // Whatever escapes still ends as one line and the start-up failure code, not an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "headlessrunner: %s\n", problem.what());
    }
    return kStartupFailedExit;
}
