// The runner's own options, which come before "--" (or before the first word that does not start
// with "-"); everything after them belongs to the application.
#pragma once

#include <string>
#include <vector>

struct SRunnerOptions
{
    enum class EAction { Run, Help, Version };
    enum class EFormat { Raw, Json };

    EAction action = EAction::Run;
    // Mac flavour: the Resources folder holding "kiv.dat".
    std::wstring strResources;
    // Nothing on stderr when start-up fails.
    bool bQuiet = false;
    bool bExitAfterStartup = false;
    // A line the runner does not understand is reported and the run goes on, instead of ending.
    bool bKeepGoing = false;
    // The dispatcher's trace lines go to the output.
    bool bTrace = false;
    EFormat format = EFormat::Raw;
    // KIV_MSGBOX_RESULT_* codes, used in order.
    std::vector<unsigned> vAnswers;
    int screenWidth = 1024;
    int screenHeight = 768;
    // The program path first, then the application's parameters.
    std::vector<std::wstring> vApplicationArguments;
};

// vArguments holds the program path first. False with a one-line reason on a usage error.
bool ParseRunnerOptions(const std::vector<std::wstring>& vArguments, SRunnerOptions& options,
                        std::wstring& strError);

// The one-line synopsis that follows a usage error.
std::wstring RunnerUsage();
// Every option with its meaning, for --help.
std::wstring RunnerHelp();
// "headlessrunner VERSION (FLAVOUR flavour)", for --version.
std::wstring RunnerVersion();
