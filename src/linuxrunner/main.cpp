#include "BuildVersion.h"
#include "linuxrunner/LinuxOptions.h"
#include "linuxrunner/LinuxRunner.h"
#include "system/SysStringHelper.h"

#include <clocale>
#include <cstdio>
#include <exception>
#include <gtk/gtk.h>

namespace {

// Messages may quote a word that is not UTF-8: it shows with U+FFFD instead of vanishing.
std::string Narrow(const std::wstring& strText)
{
    return CSysStringHelper::GetSingleton().ToUTF8Replacing(strText);
}

int Run(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::vector<std::wstring> vArguments;
    vArguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        vArguments.push_back(CSysStringHelper::GetSingleton().PathFromNative(argv[i]));
    }
    SLinuxOptions options;
    std::wstring strError;
    if (!ParseLinuxOptions(vArguments, options, strError)) {
        std::fprintf(stderr, "linuxrunner: %s\n%s\n", Narrow(strError).c_str(),
                     Narrow(LinuxUsage()).c_str());
        return kLinuxUsageError;
    }
    switch (options.action) {
    case SLinuxOptions::EAction::Help:
        std::fputs(Narrow(LinuxHelp()).c_str(), stdout);
        return 0;
    case SLinuxOptions::EAction::Version:
        std::printf("linuxrunner %s (Mac flavour, GTK %u.%u, WebKitGTK)\n", kiv::settings::kVersion,
                    gtk_get_major_version(), gtk_get_minor_version());
        return 0;
    case SLinuxOptions::EAction::Run:
        break;
    }
    // GTK reads only its own options; the application's words were taken above.
    int gtkArgc = 1;
    char** gtkArgv = argv;
    if (gtk_init_check(&gtkArgc, &gtkArgv) == FALSE) {
        if (!options.bQuiet) {
            std::fprintf(stderr, "linuxrunner: cannot open a display (is DISPLAY set?)\n");
        }
        return kLinuxStartupFailed;
    }
    return RunLinux(options);
}

} // namespace

int main(int argc, char** argv)
{
    // Whatever escapes still ends as one line and the start-up failure code, not an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "linuxrunner: %s\n", problem.what());
    }
    return kLinuxStartupFailed;
}
