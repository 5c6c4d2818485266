#include "headlessrunner/ProgramArguments.h"

#include "system/SysStringHelper.h"

std::vector<std::wstring> ProgramArguments(int argc, char** argv)
{
    std::vector<std::wstring> vArguments;
    vArguments.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
    for (int i = 0; i < argc; ++i) {
        vArguments.push_back(CSysStringHelper::GetSingleton().PathFromNative(argv[i]));
    }
    return vArguments;
}
