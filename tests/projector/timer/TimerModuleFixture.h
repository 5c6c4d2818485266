// A Timer module on a chosen timing service, a dispatcher with three recording forms, and helpers
// that pump expiries on the test thread with generous deadlines.
#pragma once

#include "commandshandler/CommandsHandler.h"
#include "projector/timer/CommandsPluginApplicationTimer.h"
#include "projector/timer/ExpiryQueue.h"
#include "projector/timer/TickRecordingForm.h"
#include "projector/timer/TimingService.h"
#include "projector/timer/TimingServiceKinds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TimerModuleTest : public ::testing::TestWithParam<STimingServiceKind>
{
protected:
    // Far beyond any expected wait; only a broken timer reaches it.
    static constexpr std::chrono::seconds kPatience{10};
    // How long "nothing more arrives" is watched.
    static constexpr std::chrono::milliseconds kQuietWatch{250};

    TimerModuleTest();
    ~TimerModuleTest() override;

    std::wstring Run(const std::wstring& strMethod, std::vector<std::wstring> vParams,
                     CCommandsHandlerForm& form);
    // Pumps until the condition holds; false when the patience ran out first.
    bool PumpUntil(const std::function<bool()>& condition);
    void PumpFor(std::chrono::milliseconds duration);
    int TimerCount(int timerId) const;

    CExpiryQueue m_queue;
    std::unique_ptr<CTimingService> m_pService;
    CTickRecordingForm m_form0{0, L"main"};
    CTickRecordingForm m_form1{1, L"second"};
    CTickRecordingForm m_form2{2, L"third"};
    CCommandsHandler m_handler;
    std::unique_ptr<CCommandsPluginApplicationTimer> m_pModule;
};
