/*
 * Builds each test's Timer module and drives it from the test thread. The constructor makes the
 * timing service named by the test parameter over the fixture's expiry queue, initialises the
 * module and registers three forms. Run looks up a command by method name and executes it for a
 * form, and the pump helpers process queued expiries between checks.
 */
#include "projector/timer/TimerModuleFixture.h"

#include "commandsplugin/Command.h"
#include "projector/timer/ApplicationTimer.h"

#include <utility>

// Built in the initialiser list from the parameter's factory; m_queue is declared before
// m_pService, so it already exists.
TimerModuleTest::TimerModuleTest() : m_pService(GetParam().pfnMake(m_queue))
{
    m_pModule = std::make_unique<CCommandsPluginApplicationTimer>(m_handler, *m_pService);
    m_pModule->Initialise();
    m_handler.Add_Form(0, &m_form0);
    m_handler.Add_Form(1, &m_form1);
    m_handler.Add_Form(2, &m_form2);
}

TimerModuleTest::~TimerModuleTest()
{
    // Timers go before the forms and the dispatcher they raise events through.
    m_pModule.reset();
}

std::wstring TimerModuleTest::Run(const std::wstring& strMethod, std::vector<std::wstring> vParams,
                                  CCommandsHandlerForm& form)
{
    CCommand* pCommand = m_pModule->GetCommand(strMethod);
    if (pCommand == nullptr) {
        ADD_FAILURE() << "no command";
        return L"<none>";
    }
    return pCommand->OnExecute(&form, vParams);
}

bool TimerModuleTest::PumpUntil(const std::function<bool()>& condition)
{
    // The condition is checked before every pump, and each wait lasts at most 20 ms, so success is
    // seen quickly.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        m_queue.WaitAndProcess(std::chrono::milliseconds(20));
    }
    return true;
}

void TimerModuleTest::PumpFor(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) {
        m_queue.WaitAndProcess(std::chrono::milliseconds(10));
    }
}

int TimerModuleTest::TimerCount(int timerId) const
{
    // -1 separates a missing timer entry from a timer whose count is still 0.
    const CApplicationTimer* pTimer = m_pModule->FindTimer(timerId);
    return pTimer == nullptr ? -1 : pTimer->GetCount();
}
