// The Timer module on a real clock: ticks, one-shots, stopping, restarting and forms.
#include "projector/timer/TimerModuleFixture.h"

#include "projector/timer/ApplicationTimer.h"

#include <thread>

namespace {

// The ticks of a timer whose events all matched, counting from zero; for example (3, 2) gives
// {3,0} and {3,1}.
std::vector<STick> CountingTicks(int timerId, int howMany)
{
    std::vector<STick> vTicks;
    for (int count = 0; count < howMany; ++count) {
        vTicks.push_back({timerId, count});
    }
    return vTicks;
}

// Expects vTicks to hold at least howMany entries.
std::vector<STick> FirstTicks(const std::vector<STick>& vTicks, std::size_t howMany)
{
    return {vTicks.begin(), vTicks.begin() + static_cast<std::ptrdiff_t>(howMany)};
}

} // namespace

TEST_P(TimerModuleTest, RepeatingTimerRaisesCountsFromZeroInOrderOnItsForm)
{
    // Arguments are id, interval in milliseconds and repeat flag. Every tick recorded up to the
    // stop must count 0, 1, 2 and so on, and other forms get none.
    EXPECT_EQ(Run(L"start", {L"3", L"15", L"true"}, m_form1), L"");
    ASSERT_TRUE(PumpUntil([this] { return m_form1.GetTicks().size() >= 4; }));
    Run(L"stop", {L"3"}, m_form1);

    const std::vector<STick> vTicks = m_form1.GetTicks();
    EXPECT_EQ(vTicks, CountingTicks(3, static_cast<int>(vTicks.size())));
    EXPECT_TRUE(m_form0.GetTicks().empty());
    EXPECT_TRUE(m_form2.GetTicks().empty());
}

TEST_P(TimerModuleTest, EventsArriveOnTheThreadThatRunsCommandsAndPumps)
{
    std::thread::id commandThread;
    bool bTicked = false;
    // Commands and pumping run on a separate host thread. Each tick sends two calls, the tick and
    // its dispatch, so three ticks mean at least six noted threads.
    std::thread host([&] {
        commandThread = std::this_thread::get_id();
        Run(L"start", {L"7", L"10", L"true"}, m_form0);
        bTicked = PumpUntil([this] { return m_form0.GetTicks().size() >= 3; });
        Run(L"stopAll", {}, m_form0);
    });
    host.join();

    ASSERT_TRUE(bTicked);
    const std::vector<std::thread::id> vThreads = m_form0.GetEventThreads();
    ASSERT_GE(vThreads.size(), 6u);
    for (const std::thread::id& thread : vThreads) {
        EXPECT_EQ(thread, commandThread);
    }
    EXPECT_NE(commandThread, std::this_thread::get_id());
}

TEST_P(TimerModuleTest, NothingArrivesWhileNobodyPumps)
{
    // With no pumping, expiries stay queued: no calls reach the form and the count stays 0.
    Run(L"start", {L"1", L"5", L"true"}, m_form1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(m_form1.GetCallsWithoutId().empty());
    EXPECT_EQ(TimerCount(1), 0);
}

TEST_P(TimerModuleTest, ExpiriesWaitingWhenStoppedAreDropped)
{
    Run(L"start", {L"1", L"5", L"true"}, m_form1);
    ASSERT_TRUE(PumpUntil([this] { return !m_form1.GetTicks().empty(); }));
    // Several expiries pile up in the queue, then the stop comes first.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Read with no pump since the sleep, so the expiries queued meanwhile are processed only after
    // the stop and must add nothing.
    const std::size_t ticksBefore = m_form1.GetTicks().size();
    Run(L"stop", {L"1"}, m_form1);
    PumpFor(kQuietWatch);
    EXPECT_EQ(m_form1.GetTicks().size(), ticksBefore);
}

struct SRepeatCase
{
    std::wstring strFlag;
    bool bRepeats;
};

TEST_P(TimerModuleTest, OnlyTheExactFlagFalseMakesAOneShotTimer)
{
    // Only the exact lower-case "false" makes a one-shot. Empty, "FALSE", "yes" and "1" all
    // repeat.
    const std::vector<SRepeatCase> vCases = {
        {L"false", false}, {L"true", true}, {L"yes", true},
        {L"1", true},      {L"", true},     {L"FALSE", true},
    };
    for (const SRepeatCase& testCase : vCases) {
        // A fresh form goes under id 5 for each case and is removed at the end, so the handler
        // never keeps a pointer to a destroyed form.
        CTickRecordingForm form(5, L"fifth");
        m_handler.Delete_Form(5);
        m_handler.Add_Form(5, &form);
        Run(L"start", {L"9", L"10", testCase.strFlag}, form);
        if (testCase.bRepeats) {
            EXPECT_TRUE(PumpUntil([&form] { return form.GetTicks().size() >= 3; }))
                << "flag " << testCase.strFlag.size();
        } else {
            ASSERT_TRUE(PumpUntil([&form] { return !form.GetTicks().empty(); }));
            // Many intervals later the one-shot timer is still spent.
            PumpFor(kQuietWatch);
            EXPECT_EQ(form.GetTicks(), CountingTicks(9, 1));
            // A spent one-shot has counted exactly its single tick.
            EXPECT_EQ(TimerCount(9), 1);
        }
        Run(L"stop", {L"9"}, form);
        m_handler.Delete_Form(5);
    }
}

TEST_P(TimerModuleTest, StopEndsTheEventsAndKeepsTheEntryWithItsCount)
{
    Run(L"start", {L"3", L"10", L"true"}, m_form1);
    ASSERT_TRUE(PumpUntil([this] { return m_form1.GetTicks().size() >= 2; }));
    Run(L"stop", {L"3"}, m_form1);
    PumpFor(kQuietWatch);
    const std::size_t ticks = m_form1.GetTicks().size();
    // The count kept after the stop equals the ticks delivered; the entry stays but has no system
    // timer.
    EXPECT_EQ(TimerCount(3), static_cast<int>(ticks));

    // A second stop changes nothing.
    EXPECT_EQ(Run(L"stop", {L"3"}, m_form1), L"");
    PumpFor(kQuietWatch);
    EXPECT_EQ(m_form1.GetTicks().size(), ticks);
    ASSERT_NE(m_pModule->FindTimer(3), nullptr);
    EXPECT_FALSE(m_pModule->FindTimer(3)->HasSystemTimer());
}

TEST_P(TimerModuleTest, StartingAgainUnderTheSameIdBeginsANewCountAtZero)
{
    Run(L"start", {L"3", L"10", L"true"}, m_form1);
    ASSERT_TRUE(PumpUntil([this] { return m_form1.GetTicks().size() >= 3; }));
    Run(L"stop", {L"3"}, m_form1);
    // Cleared so that a later check of form 1 sees only calls made after the stop.
    m_form1.ClearCalls();

    Run(L"start", {L"3", L"10", L"true"}, m_form2);
    ASSERT_TRUE(PumpUntil([this] { return m_form2.GetTicks().size() >= 2; }));
    Run(L"stop", {L"3"}, m_form2);
    // Only the first two are compared, since more may arrive before the stop; the restart counts
    // from 0 again.
    EXPECT_EQ(FirstTicks(m_form2.GetTicks(), 2), CountingTicks(3, 2));
    EXPECT_TRUE(m_form1.GetTicks().empty());
}

TEST_P(TimerModuleTest, StartingOverARunningTimerLeavesOnlyTheNewOne)
{
    Run(L"start", {L"4", L"10", L"true"}, m_form1);
    ASSERT_TRUE(PumpUntil([this] { return m_form1.GetTicks().size() >= 2; }));
    Run(L"start", {L"4", L"10", L"true"}, m_form2);
    // Cleared after the restart, so any tick still reaching form 1 would show.
    m_form1.ClearCalls();
    ASSERT_TRUE(PumpUntil([this] { return m_form2.GetTicks().size() >= 4; }));
    Run(L"stopAll", {}, m_form0);
    PumpFor(kQuietWatch);

    // One counting sequence, not two interleaved ones, and the old form hears nothing more.
    const std::vector<STick> vTicks = m_form2.GetTicks();
    EXPECT_EQ(vTicks, CountingTicks(4, static_cast<int>(vTicks.size())));
    EXPECT_TRUE(m_form1.GetTicks().empty());
}

TEST_P(TimerModuleTest, StopAllStopsTheTimersOfEveryForm)
{
    Run(L"start", {L"1", L"10", L"true"}, m_form1);
    Run(L"start", {L"2", L"10", L"true"}, m_form2);
    ASSERT_TRUE(PumpUntil(
        [this] { return m_form1.GetTicks().size() >= 2 && m_form2.GetTicks().size() >= 2; }));
    // stopAll is issued from form 0, which owns no timer. The first quiet watch drains leftovers
    // and the second proves nothing more arrives.
    EXPECT_EQ(Run(L"stopAll", {}, m_form0), L"");
    PumpFor(kQuietWatch);
    const std::size_t ticks1 = m_form1.GetTicks().size();
    const std::size_t ticks2 = m_form2.GetTicks().size();
    PumpFor(kQuietWatch);

    EXPECT_EQ(m_form1.GetTicks().size(), ticks1);
    EXPECT_EQ(m_form2.GetTicks().size(), ticks2);
    EXPECT_EQ(m_form1.GetTicks(), CountingTicks(1, static_cast<int>(ticks1)));
    EXPECT_EQ(m_form2.GetTicks(), CountingTicks(2, static_cast<int>(ticks2)));
    EXPECT_TRUE(m_form0.GetTicks().empty());
}

TEST_P(TimerModuleTest, TimerOfAClosedFormKeepsCountingSilently)
{
    Run(L"start", {L"6", L"10", L"true"}, m_form1);
    ASSERT_TRUE(PumpUntil([this] { return !m_form1.GetTicks().empty(); }));
    // Form 1 is removed from the handler. The timer must advance three more counts while form 1
    // receives nothing, and stop works from another form.
    m_handler.Delete_Form(1);
    const std::size_t ticks = m_form1.GetTicks().size();
    const int count = TimerCount(6);
    ASSERT_TRUE(PumpUntil([this, count] { return TimerCount(6) >= count + 3; }));
    Run(L"stop", {L"6"}, m_form0);
    EXPECT_EQ(m_form1.GetTicks().size(), ticks);
}

struct SBadStart
{
    std::vector<std::wstring> vParams;
    bool bMakesEntry;
};

TEST_P(TimerModuleTest, BadStartArgumentsStartNothingThatFires)
{
    // With fewer than three arguments no entry is made. A zero, negative or non-numeric interval
    // makes an entry that never fires, so there are no calls and the count stays 0.
    const std::vector<SBadStart> vCases = {
        {{}, false},
        {{L"3"}, false},
        {{L"3", L"10"}, false},
        {{L"3", L"0", L"true"}, true},
        {{L"3", L"-20", L"true"}, true},
        {{L"3", L"-20", L"false"}, true},
        {{L"3", L"soon", L"true"}, true},
    };
    for (const SBadStart& testCase : vCases) {
        EXPECT_EQ(Run(L"start", testCase.vParams, m_form1), L"");
        EXPECT_EQ(m_pModule->FindTimer(3) != nullptr, testCase.bMakesEntry)
            << testCase.vParams.size();
    }
    PumpFor(kQuietWatch);
    EXPECT_TRUE(m_form1.GetCallsWithoutId().empty());
    EXPECT_EQ(TimerCount(3), 0);
}

TEST_P(TimerModuleTest, NonNumericIdsReadAsZero)
{
    // "first" reads as id 0, so stopping "0" stops it and its first tick is {0, 0}.
    Run(L"start", {L"first", L"10", L"true"}, m_form1);
    ASSERT_TRUE(PumpUntil([this] { return !m_form1.GetTicks().empty(); }));
    Run(L"stop", {L"0"}, m_form1);
    EXPECT_EQ(m_form1.GetTicks().front(), (STick{0, 0}));
    EXPECT_FALSE(m_pModule->FindTimer(0)->HasSystemTimer());
}

TEST_P(TimerModuleTest, StopWithoutArgumentsOrOfAnUnknownIdDoesNothing)
{
    Run(L"start", {L"3", L"10", L"true"}, m_form1);
    // Neither stop answers or creates an entry, and timer 3 keeps ticking afterwards.
    EXPECT_EQ(Run(L"stop", {}, m_form1), L"");
    EXPECT_EQ(Run(L"stop", {L"99"}, m_form1), L"");
    EXPECT_EQ(m_pModule->FindTimer(99), nullptr);
    ASSERT_TRUE(PumpUntil([this] { return m_form1.GetTicks().size() >= 2; }));
    Run(L"stop", {L"3"}, m_form1);
}

TEST_P(TimerModuleTest, ReleaseStopsAndForgetsEveryTimer)
{
    // Expiries from the 5 ms timers pile up unpumped. Release must leave them undelivered, forget
    // the timers and remove the commands.
    Run(L"start", {L"1", L"5", L"true"}, m_form1);
    Run(L"start", {L"2", L"5", L"false"}, m_form2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_pModule->Release();
    PumpFor(kQuietWatch);

    EXPECT_TRUE(m_form1.GetCallsWithoutId().empty());
    EXPECT_TRUE(m_form2.GetCallsWithoutId().empty());
    EXPECT_EQ(m_pModule->FindTimer(1), nullptr);
    EXPECT_EQ(m_pModule->GetCommand(L"start"), nullptr);
}

TEST_P(TimerModuleTest, DestroyingTheModuleWithExpiriesQueuedIsSafe)
{
    // The module is destroyed while expiries are still queued. Pumping afterwards delivers nothing
    // to the form.
    Run(L"start", {L"1", L"2", L"true"}, m_form1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_pModule.reset();
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(m_form1.GetCallsWithoutId().empty());
}

// Each test runs once per timing service kind, named by TimingServiceKindName.
INSTANTIATE_TEST_SUITE_P(Services, TimerModuleTest, ::testing::ValuesIn(TimingServiceKinds()),
                         [](const auto& kind) { return TimingServiceKindName(kind.param); });
