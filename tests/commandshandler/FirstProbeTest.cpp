#include "commandshandler/ProbeAnswer.h"

#include <gtest/gtest.h>

namespace {

using kiv::bridge::AnswerProbe;

TEST(FirstProbe, WindowsCounterStartsAtZero)
{
    EXPECT_EQ(AnswerProbe(EFlavour::Mac), L"yes");
    EXPECT_EQ(AnswerProbe(EFlavour::Windows), L"000000");
    EXPECT_EQ(AnswerProbe(EFlavour::Windows), L"000001");
    EXPECT_EQ(AnswerProbe(EFlavour::Windows), L"000002");
}

TEST(FirstProbe, DefaultIsTheBuildFlavour)
{
    const std::wstring answer = AnswerProbe();
    if (kBuildFlavour == EFlavour::Mac) {
        EXPECT_EQ(answer, L"yes");
    } else {
        EXPECT_EQ(answer.size(), 6u);
    }
}

} // namespace
