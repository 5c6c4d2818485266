// What the module is before any timer runs: its name, its commands and its singleton.
#include "commandshandler/CommandsHandler.h"
#include "commandsplugin/Command.h"
#include "projector/timer/CommandsPluginApplicationTimer.h"
#include "projector/timer/ExpiryQueue.h"
#include "projector/timer/ThreadTimingService.h"

#include <gtest/gtest.h>

// Built by hand on the thread service, without the fixture. Lookup is case-sensitive, so "Start"
// and "stopall" find nothing.
TEST(TimerModuleShapeTest, IsTheTimerModuleWithItsThreeCommands)
{
    CExpiryQueue queue;
    CThreadTimingService service(queue);
    CCommandsHandler handler;
    CCommandsPluginApplicationTimer module(handler, service);
    ASSERT_TRUE(module.Initialise());

    EXPECT_EQ(module.GetModuleName(), L"kiv.Application.Timer");
    EXPECT_EQ(module.GetVersion(), L"1.0.0");
    for (const wchar_t* strMethod : {L"start", L"stop", L"stopAll"}) {
        ASSERT_NE(module.GetCommand(strMethod), nullptr) << strMethod;
        EXPECT_EQ(module.GetCommand(strMethod)->GetMethodName(), strMethod);
    }
    EXPECT_EQ(module.GetCommand(L"Start"), nullptr);
    EXPECT_EQ(module.GetCommand(L"stopall"), nullptr);
}

TEST(TimerModuleShapeTest, SingletonIsOneModuleWithItsOwnQueue)
{
    CCommandsPluginApplicationTimer& module = CCommandsPluginApplicationTimer::GetSingleton();
    // Repeated calls return the same module and the same expiry queue.
    EXPECT_EQ(&module, &CCommandsPluginApplicationTimer::GetSingleton());
    EXPECT_EQ(&CCommandsPluginApplicationTimer::GetSingletonExpiryQueue(),
              &CCommandsPluginApplicationTimer::GetSingletonExpiryQueue());
    EXPECT_EQ(module.GetModuleName(), L"kiv.Application.Timer");
}
