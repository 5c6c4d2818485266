/*
 * Splits the process's command line by the shell's rule and appends each argument to vArgs, which
 * is not cleared first.
 */
#include "projector/CommandLine.h"

#include <windows.h>

#include <shellapi.h>

namespace kiv::projector {

bool ReadSystemCommandLine(std::vector<std::wstring>& vArgs)
{
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        vArgs.emplace_back(args[i]);
    }
    // The whole array from CommandLineToArgvW is freed with one LocalFree, after every argument
    // has been copied.
    LocalFree(args);
    return true;
}

} // namespace kiv::projector
