/*
 * Turns the runner's command line into SLinuxOptions and supplies the usage and help texts.
 * ParseLinuxOptions reads option words from the second argument on and stops at "--" or at the
 * first word not starting with "-". The program path, and every word after that stop, are copied
 * unchanged into vApplicationArguments. An option that takes a value consumes the next word. An
 * unknown option or a missing value stops parsing at once and leaves a one-line reason in
 * strError.
 */
#include "linuxrunner/LinuxOptions.h"

#include "BuildVersion.h"
#include "hostkit/AppLayout.h"
#include "system/SysStringHelper.h"

namespace {

// Wide text to UTF-8 through the shared string helper, for the options that are kept as narrow
// strings: the renderer name and the log level.
std::string Narrow(const std::wstring& strText)
{
    return CSysStringHelper::GetSingleton().ToUTF8(strText);
}

} // namespace

bool ParseLinuxOptions(const std::vector<std::wstring>& vArguments, SLinuxOptions& options,
                       std::wstring& strError)
{
    // Only this list is reset here; every other field keeps whatever the caller's options object
    // already held unless a word below sets it.
    options.vApplicationArguments.clear();
    // With an empty vector the list stays empty, and because i starts at 1 neither loop runs, so
    // parsing succeeds with the defaults.
    if (!vArguments.empty()) {
        options.vApplicationArguments.push_back(vArguments[0]);
    }
    // i outlives the first loop so the second continues where it stopped: {prog, --trace, --, -x}
    // leaves the loop with i at 3, and -x goes to the application.
    std::size_t i = 1;
    for (; i < vArguments.size(); ++i) {
        const std::wstring& strWord = vArguments[i];
        if (strWord == L"--") {
            ++i;
            break;
        }
        // A plain word such as "game.swf" is not consumed; it ends the options and becomes the
        // first application argument. An empty word ends them the same way.
        if (strWord.empty() || strWord[0] != L'-') {
            break;
        }
        // Help and Version only record the action: the remaining words are still parsed and can
        // still fail, and when both appear the later one wins.
        if (strWord == L"--help" || strWord == L"-h") {
            options.action = SLinuxOptions::EAction::Help;
        } else if (strWord == L"--version") {
            options.action = SLinuxOptions::EAction::Version;
        } else if (strWord == L"--trace") {
            options.bTrace = true;
        } else if (strWord == L"--trace-movie") {
            options.bTraceMovie = true;
        } else if (strWord == L"--quiet") {
            options.bQuiet = true;
        } else if (strWord == L"--page-titles") {
            options.bPageTitles = true;
        } else if (strWord == L"--requests") {
            options.bSocketChannel = false;
        } else if (strWord == L"--bare-pages") {
            options.bBarePages = true;
        } else if (strWord == L"--resources" || strWord == L"--bundle" || strWord == L"--player" ||
                   strWord == L"--player-log" || strWord == L"--renderer") {
            // For {prog, --player}, i is 1 and the size is 2, so 2 >= 2 and parsing fails with
            // "--player needs a value".
            if (i + 1 >= vArguments.size()) {
                strError = strWord + L" needs a value";
                return false;
            }
            // ++i consumes the value before the next turn of the loop, so a value that itself
            // starts with "-" is taken as the value and never parsed as an option.
            const std::wstring& strValue = vArguments[++i];
            if (strWord == L"--resources") {
                options.strResources = strValue;
            } else if (strWord == L"--bundle") {
                // The same rule as every host: APP/Contents/Resources or APP/Resources.
                options.strResources = BundleResourceFolder(strValue);
            } else if (strWord == L"--renderer") {
                const auto renderer = kiv::linuxhost::RendererFromName(Narrow(strValue));
                // RendererFromName yields no value for a name it does not know; the error quotes
                // the rejected word back.
                if (!renderer) {
                    strError =
                        L"--renderer takes auto, wgpu, webgl or canvas, not \"" + strValue + L"\"";
                    return false;
                }
                options.renderer = *renderer;
            } else if (strWord == L"--player") {
                options.strPlayer = CSysStringHelper::GetSingleton().PathToNative(strValue);
            } else {
                // The remaining case is --player-log; its level is stored as written, with no
                // check against the names the help lists.
                options.strLogLevel = Narrow(strValue);
            }
        } else {
            strError = L"unknown option: " + strWord;
            return false;
        }
    }
    // Everything from i on belongs to the application, including words that look like runner
    // options.
    for (; i < vArguments.size(); ++i) {
        options.vApplicationArguments.push_back(vArguments[i]);
    }
    return true;
}

std::wstring LinuxUsage()
{
    return L"usage: linuxrunner [--bundle APP | --resources DIR] [--player DIR] [--trace] "
           L"[--trace-movie] [--quiet] [--player-log LEVEL] [--renderer NAME] [--page-titles] "
           L"[--bare-pages] "
           L"[--requests] [--] "
           L"[application "
           L"arguments]";
}

std::wstring LinuxHelp()
{
    // Starts with the usage line, so the summary and the detailed list always name the same
    // options.
    return LinuxUsage() + L"\n\n"
                          L"Runs a packaged application: one window per form, each playing its "
                          L"movie with the Ruffle player.\n\n"
                          L"  --bundle APP      the application folder: APP/Resources/kiv.dat "
                          L"(or APP/Contents/Resources/kiv.dat)\n"
                          L"  --resources DIR   the folder that holds kiv.dat\n"
                          L"                    (neither: the Resources folder beside the "
                          L"program)\n"
                          L"  --player DIR      the player's files, ruffle.js and its wasm "
                          L"(default: \"player\" beside the program)\n"
                          L"  --trace           every bridge call and its result on stdout\n"
                          L"  --trace-movie     every trace line of every form's movie on "
                          L"stderr, as \"trace [FORM] TEXT\"\n"
                          L"  --player-log L    the player's console log level (error, warn, "
                          L"info, debug)\n"
                          L"  --renderer R      the player's renderer: auto (the default: the "
                          L"player's own choice,\n"
                          L"                    wgpu where it can), wgpu, webgl (no filters) or "
                          L"canvas (no filters\n"
                          L"                    or blend modes, the least CPU without a GPU)\n"
                          L"  --quiet           nothing on stderr when start-up fails\n"
                          L"  --page-titles     each change of a page's title on stdout "
                          L"(\"page-title ID TEXT\"), and of a window's title as its movie "
                          L"sets it (\"window-title ID TEXT\"), for measurements\n"
                          L"  --requests        calls as synchronous requests to the page's "
                          L"scheme instead of the web extension's socket\n"
                          L"  --bare-pages      pages with the player and the movie only, "
                          L"without the bridge, for comparisons\n"
                          L"  --version, --help\n\n"
                          L"Exit codes: what the movie set (0 by default), 255 when start-up "
                          L"failed, 2 on a usage error.\n";
}
