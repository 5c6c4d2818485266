#include "linuxrunner/LinuxRunner.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/TraceSink.h"
#include "hostkit/AppLayout.h"
#include "hostkit/HostKit.h"
#include "hostkit/StartupReport.h"
#include "linuxrunner/GtkForm.h"
#include "linuxrunner/GtkHost.h"
#include "linuxrunner/LinuxServices.h"
#include "linuxrunner/LocalFiles.h"
#include "projector/Projector.h"
#include "system/NativePath.h"
#include "system/SysStringHelper.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <string_view>

namespace {

std::string Narrow(const std::wstring& strText)
{
    return CSysStringHelper::GetSingleton().ToUTF8(strText);
}

// For people: a name that is not UTF-8 still shows, with U+FFFD for its odd bytes.
std::string Shown(const std::wstring& strText)
{
    return CSysStringHelper::GetSingleton().ToUTF8Replacing(strText);
}

// Each trace line on stdout as "trace TEXT", so drivers tell them from other output.
class CStdoutTraceSink : public CTraceSink
{
public:
    void Write(const std::wstring& strLine) override
    {
        std::wstring_view text = strLine;
        while (!text.empty() && text.back() == L'\n') {
            text.remove_suffix(1);
        }
        std::size_t from = 0;
        for (;;) {
            const std::size_t end = text.find(L'\n', from);
            std::fputs("trace ", stdout);
            WritePiece(text.substr(from, end == std::wstring_view::npos ? end : end - from));
            std::fputc('\n', stdout);
            if (end == std::wstring_view::npos) {
                break;
            }
            from = end + 1;
        }
        std::fflush(stdout);
    }

private:
    // A few thousand characters at a time: a call's parameters may be many megabytes, and the
    // line needs no copy of its own.
    static void WritePiece(std::wstring_view piece)
    {
        constexpr std::size_t kChunk = 16384;
        while (!piece.empty()) {
            std::size_t size = std::min(kChunk, piece.size());
            // Never between the halves of a surrogate pair, where wide text is UTF-16.
            if (size < piece.size() && size > 1 &&
                (static_cast<unsigned long>(piece[size - 1]) & 0xfc00UL) == 0xd800UL) {
                --size;
            }
            const std::string strUtf8 = Narrow(std::wstring(piece.substr(0, size)));
            std::fwrite(strUtf8.data(), 1, strUtf8.size(), stdout);
            piece.remove_prefix(size);
        }
    }
};

// The kit's timers and update tick on GLib's main loop: one timeout, always armed for the next
// moment the kit has work, and an idle call when a timer thread wakes the loop.
class CRun
{
public:
    CRun(const SLinuxOptions& options, const std::wstring& strResources)
        : m_constants(strResources), m_host(
                                         options, [this] { EndLoop(); }, [this] { Wake(); }),
          m_kit(m_host, {strResources, options.vApplicationArguments, EAppLayout::Folder},
                Services())
    {
        int width = 0;
        int height = 0;
        m_host.GetScreenSize(width, height);
        m_constants.SetScreenSize(width, height);
        m_host.SetKit(m_kit);
        m_host.SetResources(strResources);
        m_host.SetApplicationFolder(
            kiv::linuxhost::ApplicationFolderOf(ToFsPath(strResources).native()));
        m_host.SetPackagePath((ToFsPath(strResources) / "kiv.dat").string());
        if (options.bTrace) {
            m_kit.GetDispatcher().SetTraceSink(&m_traceSink);
        }
    }
    ~CRun()
    {
        if (m_timeout != 0) {
            g_source_remove(m_timeout);
        }
        for (const unsigned source : m_vSignalSources) {
            g_source_remove(source);
        }
        if (m_quitGrace != 0) {
            g_source_remove(m_quitGrace);
        }
        m_kit.GetDispatcher().SetTraceSink(nullptr);
    }
    CRun(const CRun&) = delete;
    CRun& operator=(const CRun&) = delete;

    bool Start() { return m_kit.Start(); }
    std::wstring StartupProblem() { return m_kit.GetProjector().GetStartupProblem(); }

    int Serve()
    {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            m_vSignalSources.push_back(g_unix_signal_add(
                signal,
                [](gpointer data) -> gboolean {
                    static_cast<CRun*>(data)->OnQuitRequest();
                    return TRUE;
                },
                this));
        }
        Arm();
        if (!m_bEnded) {
            gtk_main();
        }
        m_host.StopBridge();
        m_kit.Shutdown();
        return m_kit.GetExitCode();
    }

private:
    SHostServices Services()
    {
        SHostServices services;
        services.pConstants = &m_constants;
        services.pMessageBoxes = &m_messageBoxes;
        return services;
    }

    void EndLoop()
    {
        if (!m_bEnded) {
            m_bEnded = true;
            // A box waiting for an answer would hold the loop's end until someone answers it.
            m_messageBoxes.DismissAll(true);
            if (gtk_main_level() > 0) {
                gtk_main_quit();
            }
        }
    }

    void OnQuitRequest()
    {
        // The request is for the run, not for the box in front of it: the box is closed as its
        // close button would, and the request goes on as if no box had been open.
        m_messageBoxes.DismissAll(false);
        CGtkForm* pMain = m_host.FindForm(0);
        if (pMain == nullptr || pMain->IsClosed()) {
            EndLoop();
            return;
        }
        const bool bAlreadyAsked = m_quitGrace != 0;
        const EWindowOutcome outcome = m_kit.Rules().OnQuitSignal(std::chrono::steady_clock::now());
        if (bAlreadyAsked) {
            std::fputs("linuxrunner: a second quit signal ends the run; the movie had not "
                       "answered the first\n",
                       stderr);
            EndLoop();
            return;
        }
        if (outcome == EWindowOutcome::Keep) {
            // The movie holds the exit; it gets a bounded time to end the run itself.
            const auto grace =
                std::chrono::duration_cast<std::chrono::seconds>(CWindowRules::kQuitSignalGrace);
            m_quitGrace = g_timeout_add_seconds(
                static_cast<guint>(grace.count()),
                [](gpointer data) -> gboolean {
                    auto* pRun = static_cast<CRun*>(data);
                    pRun->m_quitGrace = 0;
                    std::fprintf(stderr,
                                 "linuxrunner: the movie did not end the run within %d s of the "
                                 "quit signal; ending it\n",
                                 static_cast<int>(CWindowRules::kQuitSignalGrace.count()));
                    pRun->EndLoop();
                    return FALSE;
                },
                this);
        }
        pMain->Apply(outcome);
    }

    void Wake()
    {
        if (!m_bWakePending.exchange(true)) {
            g_idle_add(
                [](gpointer data) -> gboolean {
                    auto* pRun = static_cast<CRun*>(data);
                    pRun->m_bWakePending = false;
                    pRun->RunDue();
                    return FALSE;
                },
                this);
        }
    }

    void RunDue()
    {
        if (!m_bEnded) {
            m_kit.RunDue();
        }
        Arm();
    }

    void Arm()
    {
        if (m_timeout != 0) {
            g_source_remove(m_timeout);
            m_timeout = 0;
        }
        if (m_bEnded) {
            return;
        }
        const auto wait = std::max<long long>(1, m_kit.TimeUntilDue().count());
        m_timeout = g_timeout_add(
            static_cast<guint>(std::min<long long>(wait, 1000)),
            [](gpointer data) -> gboolean {
                auto* pRun = static_cast<CRun*>(data);
                pRun->m_timeout = 0;
                pRun->RunDue();
                return FALSE;
            },
            this);
    }

    std::atomic<bool> m_bWakePending{false};
    bool m_bEnded = false;
    unsigned m_timeout = 0;
    // Armed while a quit signal waits for the movie's answer.
    unsigned m_quitGrace = 0;
    std::vector<unsigned> m_vSignalSources;
    CStdoutTraceSink m_traceSink;
    CLinuxHostConstants m_constants;
    CGtkMessageBoxPresenter m_messageBoxes;
    CGtkHost m_host;
    CHostKit m_kit;
};

std::wstring ProgramPath(const std::wstring& strFallback)
{
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? strFallback : FromFsPath(path);
}

// On stderr, and in a box for a user who started the program without a terminal.
void ReportStartupFailure(const std::wstring& strLine)
{
    const std::string strText = Shown(strLine);
    std::fprintf(stderr, "%s\n", strText.c_str());
    if (kiv::hostkit::IsErrorBoxSuppressed()) {
        return;
    }
    GtkWidget* pDialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                                GTK_BUTTONS_CLOSE, "%s", strText.c_str());
    gtk_window_set_title(GTK_WINDOW(pDialog), "linuxrunner");
    gtk_dialog_run(GTK_DIALOG(pDialog));
    gtk_widget_destroy(pDialog);
}

} // namespace

int RunLinux(SLinuxOptions options)
{
    const std::wstring strProgram = ProgramPath(
        options.vApplicationArguments.empty() ? std::wstring() : options.vApplicationArguments[0]);
    const std::filesystem::path programFolder = ToFsPath(strProgram).parent_path();
    if (options.strPlayer.empty()) {
        options.strPlayer = (programFolder / "player").string();
    }
    if (options.strWebExtensions.empty()) {
        options.strWebExtensions = (programFolder / "webext").string();
    }
    std::wstring strResources = options.strResources;
    if (strResources.empty()) {
        strResources = LocateApplication(EAppLayout::Folder, strProgram).strResources;
    }
    int exitCode = kLinuxStartupFailed;
    bool bStarted = false;
    std::wstring strProblem;
    std::error_code error;
    // Without the player every form would open as an empty window and say nothing.
    if (!std::filesystem::is_regular_file(std::filesystem::path(options.strPlayer) / "ruffle.js",
                                          error)) {
        strProblem = L"the player's files are not in " +
                     CSysStringHelper::GetSingleton().FromUTF8(options.strPlayer) +
                     L" (no ruffle.js there; see --player)";
    } else {
        CRun run(options, strResources);
        bStarted = run.Start();
        if (bStarted) {
            exitCode = run.Serve();
        } else {
            // The projector knows the reason when it is the package's (the other flavour's, say).
            strProblem = run.StartupProblem();
        }
    }
    if (!bStarted && !options.bQuiet) {
        ReportStartupFailure(kiv::hostkit::StartupFailureLine(
            L"linuxrunner", strProblem,
            L"no readable " + strResources + L"/kiv.dat, or a module or form could not start"));
    }
    return exitCode;
}
