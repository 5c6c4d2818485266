#include "headlessrunner/HeadlessRunner.h"

#include "commandshandler/CommandsHandler.h"
#include "commandshandler/ModuleDescriptionBuilder.h"
#include "commandshandler/SystemHostConstants.h"
#include "headlessrunner/ApplicationModule.h"
#include "headlessrunner/HeadlessHost.h"
#include "headlessrunner/HeadlessOutput.h"
#include "headlessrunner/LineInterpreter.h"
#include "headlessrunner/LineReader.h"
#include "headlessrunner/ScriptedMessageBoxPresenter.h"
#include "projector/Projector.h"
#include "projector/timer/CommandsPluginApplicationTimer.h"
#include "projector/timer/ExpiryQueue.h"
#include "system/SysStringHelper.h"
#include "system/System.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The Mac shell's update tick; the Windows flavour's module updates run on the dispatcher's thread.
constexpr milliseconds kUpdateTick(100);

class CHeadlessConstants : public CSystemHostConstants
{
public:
    explicit CHeadlessConstants(std::wstring strResources) : m_strResources(std::move(strResources))
    {}
    std::wstring GetResourceFolder() const override
    {
        return m_strResources.empty() ? CSystemHostConstants::GetResourceFolder() : m_strResources;
    }

private:
    std::wstring m_strResources;
};

class CRun
{
public:
    explicit CRun(const SRunnerOptions& options)
        : m_options(options), m_host(options, [this] { m_bEnded = true; }),
          m_projector(CProjector::GetSingleton()), m_handler(CCommandsHandler::GetSingleton()),
          m_constants(options.strResources), m_description(m_handler, m_constants),
          m_queue(CCommandsPluginApplicationTimer::GetSingletonExpiryQueue()),
          m_pReader(CLineReader::CreateForStdin())
    {
        for (unsigned answer : options.vAnswers) {
            m_presenter.QueueAnswer(answer);
        }
        CSystem::SetMessageBoxPresenter(&m_presenter);
        m_constants.SetScreenSize(options.screenWidth, options.screenHeight);
        m_handler.SetModuleDescriptionSource(&m_description);
        m_projector.SetHost(&m_host);
        m_queue.SetWakeHandler([pReader = m_pReader.get()] { pReader->Wake(); });
        ConnectHeadlessApplicationModule();
    }

    ~CRun()
    {
        m_projector.Release();
        m_projector.SetHost(nullptr);
        DisconnectHeadlessApplicationModule();
        m_queue.SetWakeHandler({});
        m_handler.SetModuleDescriptionSource(nullptr);
        CSystem::SetMessageBoxPresenter(nullptr);
    }

    bool Start()
    {
        if (m_projector.GetFlavour() == EProjectorFlavour::Mac) {
            if (!m_projector.Initialise(m_options.strResources)) {
                return false;
            }
            StoreCommandLine();
            return m_projector.OpenLaunchForms();
        }
        // The Windows flavour asks the system for its command line; this copy is only its
        // fallback.
        StoreCommandLine();
        return m_projector.InitialiseWindows();
    }

    int Serve()
    {
        CLineInterpreter interpreter(
            m_projector, m_handler,
            {[this](milliseconds duration) { Pump(duration); }, [this] { m_bEnded = true; }});
        m_nextTick = Clock::now() + kUpdateTick;
        while (!m_bEnded) {
            m_queue.ProcessExpiries();
            Tick();
            if (m_bEnded) {
                break;
            }
            std::string strLine;
            switch (m_pReader->WaitForLine(strLine, UntilTick())) {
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
        return m_projector.GetExitCode();
    }

private:
    void StoreCommandLine()
    {
        std::vector<std::string> vNarrow;
        for (const std::wstring& strArgument : m_options.vApplicationArguments) {
            vNarrow.push_back(CSysStringHelper::GetSingleton().ToUTF8(strArgument));
        }
        std::vector<const char*> vPointers;
        for (const std::string& strArgument : vNarrow) {
            vPointers.push_back(strArgument.c_str());
        }
        m_projector.StoreCmdLineParams(static_cast<int>(vPointers.size()), vPointers.data());
    }

    milliseconds UntilTick() const
    {
        const auto left = std::chrono::duration_cast<milliseconds>(m_nextTick - Clock::now());
        return left.count() < 1 ? milliseconds(1) : left;
    }

    void Tick()
    {
        if (m_projector.GetFlavour() != EProjectorFlavour::Mac || Clock::now() < m_nextTick) {
            return;
        }
        m_nextTick = Clock::now() + kUpdateTick;
        m_handler.SendModuleUpdate();
        m_projector.ProcessNotifications();
    }

    void Pump(milliseconds duration)
    {
        const auto deadline = Clock::now() + duration;
        while (!m_bEnded) {
            m_queue.ProcessExpiries();
            Tick();
            const auto now = Clock::now();
            if (now >= deadline || m_bEnded) {
                break;
            }
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - now);
            m_queue.WaitAndProcess(std::max(milliseconds(1), std::min(left, UntilTick())));
        }
    }

    const SRunnerOptions& m_options;
    std::atomic<bool> m_bEnded{false};
    CHeadlessHost m_host;
    CProjector& m_projector;
    CCommandsHandler& m_handler;
    CHeadlessConstants m_constants;
    CModuleDescriptionBuilder m_description;
    CScriptedMessageBoxPresenter m_presenter;
    CExpiryQueue& m_queue;
    std::unique_ptr<CLineReader> m_pReader;
    Clock::time_point m_nextTick;
};

std::wstring StartupFailureReason(const SRunnerOptions& options)
{
    if (kWindowsFlavour) {
        return L"start-up failed (no readable package in the program file or its fallback, or "
               L"a step after it failed)";
    }
    std::error_code error;
    const std::filesystem::path package = std::filesystem::path(options.strResources) / "kiv.dat";
    if (!std::filesystem::is_regular_file(package, error)) {
        return L"start-up failed: no " + package.wstring();
    }
    return L"start-up failed (package unreadable, or a module or form could not start)";
}

} // namespace

int RunHeadless(const SRunnerOptions& options)
{
    int exitCode = -1;
    bool bStarted = false;
    {
        CRun run(options);
        bStarted = run.Start();
        if (bStarted) {
            exitCode = options.bExitAfterStartup ? 0 : run.Serve();
        }
    }
    if (!bStarted) {
        if (options.bVerbose) {
            std::fprintf(
                stderr, "headlessrunner: %s\n",
                CSysStringHelper::GetSingleton().ToUTF8(StartupFailureReason(options)).c_str());
        }
        return -1;
    }
    CHeadlessOutput::GetSingleton().WriteLine(L"exit " + std::to_wstring(exitCode));
    return exitCode;
}
