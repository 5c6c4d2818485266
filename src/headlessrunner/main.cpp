#include "headlessrunner/HeadlessOutput.h"
#include "headlessrunner/HeadlessRunner.h"
#include "headlessrunner/ProgramArguments.h"
#include "headlessrunner/RunnerOptions.h"
#include "system/SysStringHelper.h"

#include <cstdio>

int main(int argc, char** argv)
{
    PrepareConsoleStreams();
    SRunnerOptions options;
    std::wstring strError;
    if (!ParseRunnerOptions(ProgramArguments(argc, argv), options, strError)) {
        const CSysStringHelper& helper = CSysStringHelper::GetSingleton();
        std::fprintf(stderr, "headlessrunner: %s\n%s\n", helper.ToUTF8(strError).c_str(),
                     helper.ToUTF8(RunnerUsage()).c_str());
        return 2;
    }
    return RunHeadless(options);
}
