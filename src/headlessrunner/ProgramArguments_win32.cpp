#include "headlessrunner/ProgramArguments.h"

#include "projector/CommandLine.h"

// The narrow argv is in the ANSI code page; the system's wide command line has every character.
std::vector<std::wstring> ProgramArguments(int, char**)
{
    std::vector<std::wstring> vArguments;
    kiv::projector::ReadSystemCommandLine(vArguments);
    return vArguments;
}
