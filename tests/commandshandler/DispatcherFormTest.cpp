// The form table and the per-form operations shared by every host form.
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/RecordingForm.h"
#include "system/Platform.h"
#include "system/SysStringHelper.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A second form under an id that is already taken is ignored.
TEST(DispatcherForms, FirstFormOfAnIdStays)
{
    CCommandsHandler handler;
    CRecordingForm first(1, L"first");
    CRecordingForm second(1, L"second");
    handler.Add_Form(1, &first);
    handler.Add_Form(1, &second);
    EXPECT_EQ(handler.FindForm(1), &first);
}

TEST(DispatcherForms, BadRegistrationsAreIgnored)
{
    CCommandsHandler handler;
    CRecordingForm form(0);
    // A negative id and a null form are both left out of the table. Deleting an absent id reports
    // false.
    handler.Add_Form(-1, &form);
    handler.Add_Form(2, nullptr);
    EXPECT_TRUE(handler.GetForms().empty());
    EXPECT_EQ(handler.FindForm(-1), nullptr);
    EXPECT_FALSE(handler.Delete_Form(-1));
}

TEST(DispatcherForms, DeleteReportsWhetherAFormWent)
{
    CCommandsHandler handler;
    CRecordingForm form(3);
    handler.Add_Form(3, &form);
    EXPECT_TRUE(handler.Delete_Form(3));
    EXPECT_FALSE(handler.Delete_Form(3));
    EXPECT_EQ(handler.FindForm(3), nullptr);
}

TEST(DispatcherForms, FindByNameTakesTheSmallestIdAndIsExact)
{
    CCommandsHandler handler;
    CRecordingForm late(7, L"tool");
    CRecordingForm early(2, L"tool");
    CRecordingForm other(0, L"main");
    // Id 7 is added before id 2, yet the lookup returns id 2. The name match is case-sensitive,
    // and an empty name matches nothing.
    handler.Add_Form(7, &late);
    handler.Add_Form(2, &early);
    handler.Add_Form(0, &other);
    EXPECT_EQ(handler.FindForm(L"tool"), &early);
    EXPECT_EQ(handler.FindForm(L"Tool"), nullptr);
    EXPECT_EQ(handler.FindForm(L""), nullptr);
}

TEST(DispatcherForms, ListedInIdOrder)
{
    CCommandsHandler handler;
    CRecordingForm a(5), b(1), c(3);
    handler.Add_Form(5, &a);
    handler.Add_Form(1, &b);
    handler.Add_Form(3, &c);
    std::vector<int> vIds;
    // GetForms yields (id, form) pairs in ascending id order.
    for (const auto& entry : handler.GetForms()) {
        vIds.push_back(entry.first);
    }
    EXPECT_EQ(vIds, (std::vector<int>{1, 3, 5}));
}

TEST(FormDefaults, MenuTypeFollowsTheFlavour)
{
    CRecordingForm form;
    // A new form uses "function" as its menu type on Windows and "normal" elsewhere.
    EXPECT_EQ(form.GetMainMenuType(), kWindowsFlavour ? L"function" : L"normal");
    EXPECT_FALSE(form.IsFlash9());
    EXPECT_FALSE(form.IsTransparent());
    EXPECT_EQ(form.GetName(), L"");
}

struct SPositionCase
{
    int formWidth;
    int formHeight;
    const wchar_t* strWidth;
    const wchar_t* strHeight;
    const wchar_t* strX;
    const wchar_t* strY;
    int x, y, width, height;
};

class FormPosition : public ::testing::TestWithParam<SPositionCase>
{
};

TEST_P(FormPosition, Places)
{
    const SPositionCase& c = GetParam();
    // The -99 starting values show that CalcCtrlPosition writes every output.
    int x = -99, y = -99, width = -99, height = -99;
    CCommandsHandlerForm::CalcCtrlPosition(c.formWidth, c.formHeight, c.strWidth, c.strHeight,
                                           c.strX, c.strY, x, y, width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
}

// Percentages are taken of the form size, and one above 100 or below 0 gives 0. "33.5%" of 640 is
// 214.4, which gives 214. "c" centres with integer halving, so (641-101)/2 = 270. "r" and "b"
// place the control at form size minus its size. Unreadable text gives 0, and upper-case "C" does
// not centre.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormPosition,
    ::testing::Values(SPositionCase{640, 480, L"50%", L"25%", L"l", L"t", 0, 0, 320, 120},
                      SPositionCase{640, 480, L"0%", L"150%", L"l", L"t", 0, 0, 0, 0},
                      SPositionCase{640, 480, L"100%", L"-5%", L"r", L"b", 0, 480, 640, 0},
                      SPositionCase{640, 480, L"100", L"50", L"c", L"c", 270, 215, 100, 50},
                      SPositionCase{640, 480, L"100", L"50", L"r", L"b", 540, 430, 100, 50},
                      SPositionCase{641, 481, L"101", L"51", L"c", L"c", 270, 215, 101, 51},
                      SPositionCase{640, 480, L"33.5%", L"x", L"12", L"-7", 12, -7, 214, 0},
                      SPositionCase{640, 480, L"%", L"", L"C", L"", 0, 0, 0, 0}));

struct SRouteCase
{
    bool bFlash9;
    const wchar_t* strFunction;
    const wchar_t* strArguments;
    const wchar_t* strSeparator;
    // The one carrier the form is asked to use.
    SFormCall expected;
};

void PrintTo(const SRouteCase& c, std::ostream* os)
{
    *os << (c.bFlash9 ? "Flash 9 " : "") << CSysStringHelper::GetSingleton().ToUTF8(c.strFunction);
}

class FormRaiseEvent : public ::testing::TestWithParam<SRouteCase>
{
};

TEST_P(FormRaiseEvent, TakesTheFlavoursCarrier)
{
    const SRouteCase& c = GetParam();
    CRecordingForm form;
    form.SetFlash9(c.bFlash9);
    // That carrier answers "false", and RaiseEvent is expected to return false as well.
    form.SetAnswer(c.expected.strName, L"false");
    EXPECT_FALSE(form.RaiseEvent(c.strFunction, c.strArguments, c.strSeparator));
    EXPECT_EQ(form.GetCalls(), std::vector<SFormCall>{c.expected});
}

// For a Flash 9 form on Windows, the event name and arguments are joined with "!}}v{}!" inside an
// invoke of KIVAS3EVENTCALLBACK.
const wchar_t kCallbackInvoke[] =
    L"<invoke name=\"KIVAS3EVENTCALLBACK\" returntype=\"xml\"><arguments><string>"
    L"onFormResize!}}v{}!main!}}v{}!!}}v{}!480</string></arguments></invoke>";

// The given separator, "," or "{}", is replaced by "!}}v{}!". "main,,480" gives
// "main!}}v{}!!}}v{}!480", and empty arguments stay empty.
const std::vector<SRouteCase> kRouteCases = {
    {false,
     L"onFormResize",
     L"main,,480",
     L",",
     {L"TransmitEventVariable", {L"onFormResize", L"main!}}v{}!!}}v{}!480"}}},
    {true,
     L"kiv.__dispatchEvent",
     L"AppExit{}Application{}{}status<{z}>true",
     L"{}",
     {L"TransmitEventVariable",
      {L"kiv.__dispatchEvent", L"AppExit!}}v{}!Application!}}v{}!!}}v{}!status<{z}>true"}}},
    {true, L"onFormResize", L"main,,480", L",",
     kWindowsFlavour
         ? SFormCall{L"TransmitEventCallback", {kCallbackInvoke}}
         : SFormCall{L"TransmitEventVariable", {L"onFormResize", L"main!}}v{}!!}}v{}!480"}}},
    {false, L"onSplashClosed", L"", L",", {L"TransmitEventVariable", {L"onSplashClosed", L""}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormRaiseEvent, ::testing::ValuesIn(kRouteCases));

} // namespace
