// The runner's own options, which come before "--" (or before the first word that is not one);
// everything after them belongs to the application.
#pragma once

#include <string>
#include <vector>

struct SRunnerOptions
{
    // Mac flavour: the Resources folder holding "kiv.dat".
    std::wstring strResources;
    bool bVerbose = false;
    bool bExitAfterStartup = false;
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

std::wstring RunnerUsage();
