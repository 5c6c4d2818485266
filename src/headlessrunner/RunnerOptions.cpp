#include "headlessrunner/RunnerOptions.h"

#include "BuildVersion.h"
#include "headlessrunner/ScriptedMessageBoxPresenter.h"
#include "hostkit/AppLayout.h"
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

bool TakesValue(const std::wstring& strOption)
{
    return strOption == L"--answer" || strOption == L"--screen" ||
           (!kWindowsFlavour && (strOption == L"--resources" || strOption == L"--bundle"));
}

// The options without a value; false when the word is none of them.
bool ApplyFlag(const std::wstring& strOption, SRunnerOptions& options)
{
    if (strOption == L"--verbose" || strOption == L"--quiet") {
        options.bQuiet = strOption == L"--quiet";
    } else if (strOption == L"--exit-after-startup") {
        options.bExitAfterStartup = true;
    } else if (strOption == L"--keep-going") {
        options.bKeepGoing = true;
    } else if (strOption == L"--trace") {
        options.bTrace = true;
    } else if (strOption == L"--json") {
        options.format = SRunnerOptions::EFormat::Json;
    } else {
        return false;
    }
    return true;
}

bool ApplyValue(const std::wstring& strOption, const std::wstring& strValue,
                SRunnerOptions& options, std::wstring& strError)
{
    if (strOption == L"--resources") {
        options.strResources = strValue;
    } else if (strOption == L"--bundle") {
        options.strResources = BundleResourceFolder(strValue);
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
    return true;
}

} // namespace

std::wstring RunnerUsage()
{
    return std::wstring(kWindowsFlavour ? L"usage: headlessrunner [OPTION]... [--] [ARG]..."
                                        : L"usage: headlessrunner (--resources DIR | --bundle APP) "
                                          L"[OPTION]... [--] [ARG]...") +
           L" (--help lists the options)";
}

std::wstring RunnerHelp()
{
    std::wstring strHelp = kWindowsFlavour
                               ? L"usage: headlessrunner [OPTION]... [--] [ARG]...\n"
                               : L"usage: headlessrunner (--resources DIR | --bundle APP) "
                                 L"[OPTION]... [--] [ARG]...\n";
    strHelp += L"Runs a packaged application without a screen: command lines on stdin play the "
               L"movie and the user,\nand every happening is one line on stdout. Words after "
               L"the options (or after --) are the\napplication's.\n\n";
    if (!kWindowsFlavour) {
        strHelp += L"  --resources DIR       the Resources folder that holds kiv.dat\n"
                   L"  --bundle APP          the application: its Contents/Resources or its\n"
                   L"                        Resources folder, whichever holds kiv.dat\n";
    }
    strHelp +=
        L"  --answer BUTTON       answer to the next message box: ok, cancel, yes, no, abort,\n"
        L"                        ignore or retry; repeatable, used in order\n"
        L"  --screen WxH          the main screen's size (default 1024x768)\n"
        L"  --exit-after-startup  end right after the forms are created\n"
        L"  --keep-going          go on after an input line that fails (default: end with 3)\n"
        L"  --trace               write the dispatcher's trace as \"trace\" lines\n"
        L"  --json                write every output line as one JSON object\n"
        L"  --quiet               say nothing on stderr when start-up fails\n"
        L"  --verbose             say on stderr why start-up failed (the default)\n"
        L"  --help                show this help and end\n"
        L"  --version             show the version and end\n\n";
    strHelp += kWindowsFlavour ? L"Exit code: the application's; -1 failed start-up, 2 usage "
                                 L"error, 3 an input line failed.\n"
                               : L"Exit code: the application's; 255 failed start-up, 2 usage "
                                 L"error, 3 an input line failed.\n";
    return strHelp;
}

std::wstring RunnerVersion()
{
    std::wstring strVersion;
    for (const char* p = kiv::settings::kVersion; *p != '\0'; ++p) {
        strVersion += static_cast<wchar_t>(*p);
    }
    return L"headlessrunner " + strVersion +
           (kWindowsFlavour ? L" (Windows flavour)" : L" (Mac flavour)");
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
        // A word that looks like an option is one: a mistyped option must not reach the
        // application as a parameter.
        if (strOption.empty() || strOption[0] != L'-') {
            break;
        }
        if (strOption == L"--help" || strOption == L"--version") {
            options.action = strOption == L"--help" ? SRunnerOptions::EAction::Help
                                                    : SRunnerOptions::EAction::Version;
            return true;
        }
        if (ApplyFlag(strOption, options)) {
            continue;
        }
        if (!TakesValue(strOption)) {
            strError = L"unknown option: " + strOption;
            return false;
        }
        if (i + 1 == vArguments.size()) {
            strError = strOption + L" needs a value";
            return false;
        }
        ++i;
        if (!ApplyValue(strOption, vArguments[i], options, strError)) {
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
