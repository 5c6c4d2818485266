#include "headlessrunner/RunnerOptions.h"

#include "headlessrunner/ScriptedMessageBoxPresenter.h"
#include "system/Platform.h"

#include <cwchar>

namespace {

bool ReadScreenSize(const std::wstring& strValue, int& width, int& height)
{
    wchar_t separator = 0;
    wchar_t rest = 0;
    return std::swscanf(strValue.c_str(), L"%d%lc%d%lc", &width, &separator, &height, &rest) == 3 &&
           separator == L'x' && width > 0 && height > 0;
}

} // namespace

std::wstring RunnerUsage()
{
    return kWindowsFlavour
               ? L"usage: headlessrunner [--verbose] [--answer BUTTON]... [--screen WxH] "
                 L"[--exit-after-startup] [--] [ARG]..."
               : L"usage: headlessrunner (--resources DIR | --bundle APP) [--verbose] "
                 L"[--answer BUTTON]... [--screen WxH] [--exit-after-startup] [--] [ARG]...";
}

bool ParseRunnerOptions(const std::vector<std::wstring>& vArguments, SRunnerOptions& options,
                        std::wstring& strError)
{
    options.vApplicationArguments.clear();
    options.vApplicationArguments.push_back(vArguments.empty() ? std::wstring() : vArguments[0]);
    std::size_t i = 1;
    for (; i < vArguments.size(); ++i) {
        const std::wstring& strOption = vArguments[i];
        if (strOption == L"--") {
            ++i;
            break;
        }
        if (strOption.compare(0, 2, L"--") != 0) {
            break;
        }
        const bool bHasValue = i + 1 < vArguments.size();
        const std::wstring strValue = bHasValue ? vArguments[i + 1] : std::wstring();
        if (strOption == L"--verbose") {
            options.bVerbose = true;
            continue;
        }
        if (strOption == L"--exit-after-startup") {
            options.bExitAfterStartup = true;
            continue;
        }
        const bool bKnown =
            strOption == L"--answer" || strOption == L"--screen" ||
            (!kWindowsFlavour && (strOption == L"--resources" || strOption == L"--bundle"));
        if (!bKnown) {
            strError = L"unknown option: " + strOption;
            return false;
        }
        if (!bHasValue) {
            strError = strOption + L" needs a value";
            return false;
        }
        ++i;
        if (strOption == L"--resources") {
            options.strResources = strValue;
        } else if (strOption == L"--bundle") {
            options.strResources = strValue + L"/Contents/Resources";
        } else if (strOption == L"--answer") {
            const auto answer = CScriptedMessageBoxPresenter::AnswerFromName(strValue);
            if (!answer) {
                strError = L"unknown answer: " + strValue;
                return false;
            }
            options.vAnswers.push_back(*answer);
        } else if (!ReadScreenSize(strValue, options.screenWidth, options.screenHeight)) {
            strError = L"bad screen size: " + strValue;
            return false;
        }
    }
    options.vApplicationArguments.insert(options.vApplicationArguments.end(),
                                         vArguments.begin() + static_cast<std::ptrdiff_t>(i),
                                         vArguments.end());
    if (!kWindowsFlavour && options.strResources.empty()) {
        strError = L"--resources or --bundle is required";
        return false;
    }
    return true;
}
