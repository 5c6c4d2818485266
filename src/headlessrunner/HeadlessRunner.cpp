#include "headlessrunner/HeadlessRunner.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/TraceSink.h"
#include "headlessrunner/HeadlessHost.h"
#include "headlessrunner/HeadlessOutput.h"
#include "headlessrunner/LineInterpreter.h"
#include "headlessrunner/LineReader.h"
#include "headlessrunner/ScriptedMessageBoxPresenter.h"
#include "hostkit/HostKit.h"
#include "projector/Projector.h"
#include "system/NativePath.h"
#include "system/Platform.h"
#include "system/SysStringHelper.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The runner stands in for either runtime, so it ships the way that runtime does.
SHostKitSettings Settings(const SRunnerOptions& options)
{
    return {options.strResources, options.vApplicationArguments,
            kWindowsFlavour ? EAppLayout::ProgramFile : EAppLayout::MacBundle};
}

SHostServices ServicesWith(CMessageBoxPresenter& presenter)
{
    SHostServices services;
    services.pMessageBoxes = &presenter;
    return services;
}

// The dispatcher's trace as output lines, in order with the results they belong to.
class COutputTraceSink : public CTraceSink
{
public:
    void Write(const std::wstring& strLine) override
    {
        std::wstring strText = strLine;
        if (!strText.empty() && strText.back() == L'\n') {
            strText.pop_back();
        }
        CHeadlessOutput::GetSingleton().Trace(strText);
    }
};

// One run: the host, the kit it runs on, and the loop that reads the protocol's lines while
// timers and the update tick run between them.
class CRun
{
public:
    explicit CRun(const SRunnerOptions& options)
        : m_pReader(CLineReader::CreateForStdin()),
          m_host(
              options, [this] { m_bEnded = true; },
              [pReader = m_pReader.get()] { pReader->Wake(); }),
          m_presenter(options.vAnswers),
          m_kit(m_host, Settings(options), ServicesWith(m_presenter)),
          m_bKeepGoing(options.bKeepGoing)
    {
        m_host.SetRules(m_kit.Rules());
        if (options.bTrace) {
            m_kit.GetDispatcher().SetTraceSink(&m_traceSink);
        }
    }
    ~CRun() { m_kit.GetDispatcher().SetTraceSink(nullptr); }
    CRun(const CRun&) = delete;
    CRun& operator=(const CRun&) = delete;

    bool Start() { return m_kit.Start(); }
    std::wstring StartupProblem() { return m_kit.GetProjector().GetStartupProblem(); }

    int Serve()
    {
        CLineInterpreter interpreter(m_kit,
                                     {[this](milliseconds duration) { Pump(duration); },
                                      [this] { m_bEnded = true; }, [this] { OnLineFailed(); }});
        while (!m_bEnded) {
            m_kit.RunDue();
            if (m_bEnded) {
                break;
            }
            std::string strLine;
            switch (m_pReader->WaitForLine(strLine, m_kit.TimeUntilDue())) {
            case CLineReader::EResult::Line:
                interpreter.HandleLine(CSysStringHelper::GetSingleton().FromUTF8(strLine));
                break;
            case CLineReader::EResult::End:
                interpreter.RequestQuit();
                // Nobody is left to answer the exit events.
                m_bEnded = true;
                break;
            default:
                break;
            }
        }
        return m_bLineFailed ? kLineFailedExit : m_kit.GetExitCode();
    }

private:
    void OnLineFailed()
    {
        if (!m_bKeepGoing) {
            m_bLineFailed = true;
            m_bEnded = true;
        }
    }

    void Pump(milliseconds duration)
    {
        const auto deadline = Clock::now() + duration;
        while (!m_bEnded) {
            m_kit.RunDue();
            const auto now = Clock::now();
            if (now >= deadline || m_bEnded) {
                break;
            }
            m_kit.WaitAndRunDue(std::chrono::duration_cast<milliseconds>(deadline - now));
        }
    }

    std::atomic<bool> m_bEnded{false};
    bool m_bLineFailed = false;
    std::unique_ptr<CLineReader> m_pReader;
    CHeadlessHost m_host;
    CScriptedMessageBoxPresenter m_presenter;
    COutputTraceSink m_traceSink;
    CHostKit m_kit;
    bool m_bKeepGoing;
};

std::wstring StartupFailureReason(const SRunnerOptions& options, const std::wstring& strProblem)
{
    if (!strProblem.empty()) {
        return L"start-up failed: " + strProblem;
    }
    if (kWindowsFlavour) {
        return L"start-up failed (no readable package in the program file or its fallback, or "
               L"a step after it failed)";
    }
    std::error_code error;
    const std::filesystem::path package = ToFsPath(options.strResources) / "kiv.dat";
    if (!std::filesystem::is_regular_file(package, error)) {
        return L"start-up failed: no " + FromFsPath(package);
    }
    return L"start-up failed (package unreadable, or a module or form could not start)";
}

} // namespace

int RunHeadless(const SRunnerOptions& options)
{
    CHeadlessOutput::GetSingleton().SetFormat(options.format == SRunnerOptions::EFormat::Json
                                                  ? CHeadlessOutput::EFormat::Json
                                                  : CHeadlessOutput::EFormat::Raw);
    int exitCode = kStartupFailedExit;
    bool bStarted = false;
    std::wstring strProblem;
    {
        CRun run(options);
        bStarted = run.Start();
        if (bStarted) {
            exitCode = options.bExitAfterStartup ? 0 : run.Serve();
        } else {
            strProblem = run.StartupProblem();
        }
    }
    if (!bStarted) {
        if (!options.bQuiet) {
            WriteText(stderr,
                      L"headlessrunner: " + StartupFailureReason(options, strProblem) + L"\n");
        }
        return kStartupFailedExit;
    }
    CHeadlessOutput::GetSingleton().Exit(exitCode);
    return exitCode;
}
