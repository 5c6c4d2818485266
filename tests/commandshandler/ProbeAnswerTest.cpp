#include "commandshandler/ProbeAnswer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kiv::bridge;

TEST(ProbeAnswer, CountsAreSixDigitsZeroPadded)
{
    EXPECT_EQ(FormatProbeCount(0), L"000000");
    EXPECT_EQ(FormatProbeCount(1), L"000001");
    EXPECT_EQ(FormatProbeCount(4711), L"004711");
    EXPECT_EQ(FormatProbeCount(999999), L"999999");
    EXPECT_EQ(FormatProbeCount(1000000), L"1000000");
}

TEST(ProbeAnswer, MacAlwaysAnswersYes)
{
    EXPECT_EQ(AnswerProbe(EFlavour::Mac), L"yes");
    EXPECT_EQ(AnswerProbe(EFlavour::Mac), L"yes");
}

TEST(ProbeAnswer, WindowsAnswersClimbByOne)
{
    const std::wstring first = AnswerProbe(EFlavour::Windows);
    const std::wstring second = AnswerProbe(EFlavour::Windows);
    EXPECT_EQ(std::stoul(second), std::stoul(first) + 1);
}

TEST(ProbeAnswer, ConcurrentProbesNeverShareAnAnswer)
{
    constexpr int kThreads = 4;
    constexpr int kProbesEach = 500;
    std::vector<std::vector<std::wstring>> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&answers, t] {
            for (int i = 0; i < kProbesEach; ++i) {
                answers[t].push_back(AnswerProbe(EFlavour::Windows));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::wstring> distinct;
    for (const auto& perThread : answers) {
        distinct.insert(perThread.begin(), perThread.end());
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kProbesEach));
}

} // namespace
