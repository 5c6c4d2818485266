// Every host event as the movie receives it: the recorded calls on the form, with the direct
// call's arguments already cut at their separator and joined as the movie's function-call string.
#include "RecordingForm.h"

#include "commandshandler/EventRaiser.h"
#include "commandshandler/EventString.h"
#include "commandshandler/MovieValue.h"
#include "system/Flavour.h"
#include "system/SysStringHelper.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace events = kiv::events;

// The call the form's RaiseEvent makes for a movie function with these arguments (movies older
// than Flash 9, and every movie on the Mac).
SFormCall Call(const std::wstring& function, const std::vector<std::wstring>& arguments)
{
    return {L"TransmitEventVariable",
            {function, CSysStringHelper::GetSingleton().Join(arguments, L"!}}v{}!")}};
}

// The dispatcher call with the four fields of the event string.
SFormCall Event(const std::wstring& name, const std::wstring& objectPath,
                const std::wstring& properties)
{
    return Call(L"kiv.__dispatchEvent", {name, objectPath, L"", properties});
}

SFormCall Status(const std::wstring& name, const wchar_t* value = L"true")
{
    return Event(name, L"Application", std::wstring(L"status<{z}>") + value);
}

const wchar_t kMainGeometry[] = L"formname<{z}>main<{!z!}>clientWidth<{z}>640<{!z!}>"
                                L"clientHeight<{z}>480<{!z!}>width<{z}>656<{!z!}>height<{z}>519";
const std::vector<std::wstring> kMainGeometryArguments = {L"main", L"640", L"480", L"656", L"519"};

struct SEventCase
{
    const char* label;
    std::function<bool(CCommandsHandlerForm&)> raise;
    std::vector<SFormCall> expected;
};

std::vector<SEventCase> CatalogueCases()
{
    return {
        {"FormResize",
         [](CCommandsHandlerForm& f) { return events::RaiseFormResize(f, 640, 480, 656, 519); },
         {Call(L"onFormResize", kMainGeometryArguments),
          Event(L"FormResize", L"Application", kMainGeometry)}},
        {"FormMinimize",
         [](CCommandsHandlerForm& f) { return events::RaiseFormMinimize(f, 640, 480, 656, 519); },
         {Call(L"onFormMinimize", kMainGeometryArguments),
          Event(L"FormMinimize", L"Application", kMainGeometry)}},
        {"FormMaximize",
         [](CCommandsHandlerForm& f) { return events::RaiseFormMaximize(f, 640, 480, 656, 519); },
         {Call(L"onFormMaximize", kMainGeometryArguments),
          Event(L"FormMaximize", L"Application", kMainGeometry)}},
        {"FormRestore",
         [](CCommandsHandlerForm& f) { return events::RaiseFormRestore(f, 640, 480, 656, 519); },
         {Call(L"onFormRestore", kMainGeometryArguments),
          Event(L"FormRestore", L"Application", kMainGeometry)}},
        {"FormReposition",
         [](CCommandsHandlerForm& f) { return events::RaiseFormReposition(f, -8, 20); },
         {Call(L"onFormReposition", {L"main", L"-8", L"20"}),
          Event(L"FormReposition", L"Application",
                L"formname<{z}>main<{!z!}>x<{z}>-8<{!z!}>y<{z}>20")}},
        {"FormChangeFocusGained",
         [](CCommandsHandlerForm& f) { return events::RaiseFormChangeFocus(f, true); },
         {Call(L"onFormChangeFocus", {L"main", L"true"}), Status(L"FormChangeFocus")}},
        {"FormChangeFocusLost",
         [](CCommandsHandlerForm& f) { return events::RaiseFormChangeFocus(f, false); },
         {Call(L"onFormChangeFocus", {L"main", L"false"}), Status(L"FormChangeFocus", L"false")}},
        {"FormClose",
         [](CCommandsHandlerForm& f) { return events::RaiseFormClose(f); },
         {Call(L"onFormClose", {L"true"}), Status(L"FormClose")}},
        {"AppMinimize",
         [](CCommandsHandlerForm& f) { return events::RaiseAppMinimize(f); },
         {Call(L"onAppMinimize", {L"true"}), Status(L"AppMinimize")}},
        {"AppMaximize",
         [](CCommandsHandlerForm& f) { return events::RaiseAppMaximize(f); },
         {Call(L"onAppMaximize", {L"true"}), Status(L"AppMaximize")}},
        {"AppRestore",
         [](CCommandsHandlerForm& f) { return events::RaiseAppRestore(f); },
         {Call(L"onAppRestore", {L"true"}), Status(L"AppRestore")}},
        {"AppChangeFocusActive",
         [](CCommandsHandlerForm& f) { return events::RaiseAppChangeFocus(f, true); },
         {Call(L"onAppChangeFocus", {L"true"}), Status(L"AppChangeFocus")}},
        {"AppChangeFocusInactive",
         [](CCommandsHandlerForm& f) { return events::RaiseAppChangeFocus(f, false); },
         {Call(L"onAppChangeFocus", {L"false"}), Status(L"AppChangeFocus", L"false")}},
        {"AppExit",
         [](CCommandsHandlerForm& f) { return events::RaiseAppExit(f); },
         {Call(L"onAppExit", {L"true"}), Status(L"AppExit")}},
        {"EveryEdge",
         [](CCommandsHandlerForm& f) { return events::RaiseEdgeHits(f, true, true, true, true); },
         {Call(L"onLeftHit", {L"0", L"1"}), Status(L"LeftHit"), Call(L"onRightHit", {L"0", L"1"}),
          Status(L"RightHit"), Call(L"onTopHit", {L"0", L"1"}), Status(L"TopHit"),
          Call(L"onBottomHit", {L"0", L"1"}), Status(L"BottomHit")}},
        {"LeftAndTopEdges",
         [](CCommandsHandlerForm& f) { return events::RaiseEdgeHits(f, true, false, true, false); },
         {Call(L"onLeftHit", {L"0", L"1"}), Status(L"LeftHit"), Call(L"onTopHit", {L"0", L"1"}),
          Status(L"TopHit")}},
        {"NoEdge",
         [](CCommandsHandlerForm& f) {
             return events::RaiseEdgeHits(f, false, false, false, false);
         },
         {}},
        {"DragDropTwoFiles",
         [](CCommandsHandlerForm& f) {
             return events::RaiseDragDrop(f, {L"C:\\My Files\\one.txt", L"D:\\two.swf"});
         },
         {Call(L"onDragDrop", {L"C:\\My Files\\one.txt|D:\\two.swf"}),
          Event(L"DragDrop", L"Application",
                L"files<{z}>[\"C:\\\\My Files\\\\one.txt\",\"D:\\\\two.swf\"]")}},
        {"Timer3",
         [](CCommandsHandlerForm& f) { return events::RaiseTimer(f, 3, 5); },
         {Call(L"onAppTimer3", {L"5"}), Event(L"Timer3", L"Application.Timer", L"count<{z}>5")}},
        {"SplashClosed",
         [](CCommandsHandlerForm& f) { return events::RaiseSplashClosed(f); },
         {Call(L"onSplashClosed", {L""}), Status(L"SplashClosed")}},
    };
}

class EventsCatalogueTest : public ::testing::TestWithParam<SEventCase>
{
};

TEST_P(EventsCatalogueTest, MakesBothCallsInOrder)
{
    CRecordingForm form(0, L"main");
    EXPECT_TRUE(GetParam().raise(form));
    EXPECT_EQ(GetParam().expected, form.GetCallsWithoutId());
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EventsCatalogueTest, ::testing::ValuesIn(CatalogueCases()),
                         [](const ::testing::TestParamInfo<SEventCase>& testInfo) {
                             return std::string(testInfo.param.label);
                         });

TEST(EventsTest, DroppedPathsReachTheMovieIntact)
{
    CRecordingForm form(0, L"main");
    events::RaiseDragDrop(form, {L"C:\\My Files\\one.txt", L"D:\\two.swf"});
    const std::vector<SFormCall> calls = form.GetCallsWithoutId();
    ASSERT_EQ(2u, calls.size());
    const std::wstring joined = calls[1].vArgs[1];
    const std::wstring files = joined.substr(joined.find(L"files<{z}>") + 10);
    const kiv::bridge::MovieValue value = kiv::bridge::DecodeMovieValue(files);
    ASSERT_EQ(kiv::bridge::MovieValue::Kind::Array, value.kind);
    ASSERT_EQ(2u, value.elements.size());
    EXPECT_EQ(L"C:\\My Files\\one.txt", value.elements[0].text);
    EXPECT_EQ(L"D:\\two.swf", value.elements[1].text);
}

TEST(EventsTest, MinimisingTheMainFormAlsoMinimisesTheApplication)
{
    CRecordingForm mainForm(0, L"main");
    CRecordingForm other(2, L"main");
    events::RaiseWindowMinimized(mainForm, 640, 480, 656, 519);
    events::RaiseWindowMinimized(other, 640, 480, 656, 519);

    const std::vector<SFormCall> formEvent = {
        Call(L"onFormMinimize", kMainGeometryArguments),
        Event(L"FormMinimize", L"Application", kMainGeometry)};
    std::vector<SFormCall> mainCalls = formEvent;
    mainCalls.push_back(Call(L"onAppMinimize", {L"true"}));
    mainCalls.push_back(Event(L"AppMinimize", L"Application", L"status<{z}>true"));
    EXPECT_EQ(mainCalls, mainForm.GetCallsWithoutId());
    EXPECT_EQ(formEvent, other.GetCallsWithoutId());
}

TEST(EventsTest, RestoringAndMaximisingTheMainForm)
{
    CRecordingForm restored(0, L"main");
    events::RaiseWindowRestored(restored, 640, 480, 656, 519);
    const std::vector<SFormCall> restoreCalls = {
        Call(L"onFormRestore", kMainGeometryArguments),
        Event(L"FormRestore", L"Application", kMainGeometry), Call(L"onAppRestore", {L"true"}),
        Status(L"AppRestore")};
    EXPECT_EQ(restoreCalls, restored.GetCallsWithoutId());

    // Only the Mac tells the movie that the application was maximised.
    for (const EFlavour flavour : {EFlavour::Windows, EFlavour::Mac}) {
        CRecordingForm maximised(0, L"main");
        events::RaiseWindowMaximized(maximised, 640, 480, 656, 519, flavour);
        std::vector<SFormCall> expected = {Call(L"onFormMaximize", kMainGeometryArguments),
                                           Event(L"FormMaximize", L"Application", kMainGeometry)};
        if (flavour == EFlavour::Mac) {
            expected.push_back(Call(L"onAppMaximize", {L"true"}));
            expected.push_back(Status(L"AppMaximize"));
        }
        EXPECT_EQ(expected, maximised.GetCallsWithoutId());
    }
}

TEST(EventsTest, GeometryArgumentsAreCutAtCommas)
{
    // The legacy handlers have always received the geometry as one comma-joined text.
    CRecordingForm form(1, L"left,right");
    events::RaiseFormReposition(form, 1, 2);
    events::RaiseFormResize(form, 3, 4, 5, 6);
    const std::vector<SFormCall> calls = form.GetCallsWithoutId();
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ(Call(L"onFormReposition", {L"left", L"right", L"1", L"2"}), calls[0]);
    EXPECT_EQ(Event(L"FormReposition", L"Application",
                    L"formname<{z}>left,right<{!z!}>x<{z}>1<{!z!}>y<{z}>2"),
              calls[1]);
    EXPECT_EQ(Call(L"onFormResize", {L"left", L"right", L"3", L"4", L"5", L"6"}), calls[2]);
}

TEST(EventsTest, OtherDirectCallsKeepArgumentsWhole)
{
    const std::wstring name = std::wstring(L"odd") + wchar_t(0x1F) + L",name" + wchar_t(0xE000);
    CRecordingForm form(1, name);
    events::RaiseFormChangeFocus(form, true);
    events::RaiseDragDrop(form, {L"/tmp/a,b", L"/tmp/c"});
    const std::vector<SFormCall> calls = form.GetCallsWithoutId();
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ(Call(L"onFormChangeFocus", {name, L"true"}), calls[0]);
    EXPECT_EQ(Call(L"onDragDrop", {L"/tmp/a,b|/tmp/c"}), calls[2]);
}

TEST(EventsTest, ReportsAFormThatRefusedACall)
{
    CRecordingForm form(0, L"main");
    form.SetAnswer(L"TransmitEventVariable", L"false");
    EXPECT_FALSE(events::RaiseFormClose(form));
    // Both calls are still made.
    EXPECT_EQ(2u, form.GetCallsWithoutId().size());
}

TEST(EventsTest, Flash9MoviesGetDirectCallsThroughTheirCallback)
{
    if (kBuildFlavour != EFlavour::Windows) {
        GTEST_SKIP() << "the Mac form routes every call itself";
    }
    CRecordingForm form(0, L"main");
    form.SetFlash9(true);
    events::RaiseFormClose(form);
    const std::vector<SFormCall> expected = {
        {L"TransmitEventCallback",
         {L"<invoke name=\"KIVAS3EVENTCALLBACK\" returntype=\"xml\"><arguments><string>"
          L"onFormClose!}}v{}!true</string></arguments></invoke>"}},
        Status(L"FormClose")};
    EXPECT_EQ(expected, form.GetCallsWithoutId());
}

TEST(EventStringTest, FourFieldsAndAPropertyList)
{
    EXPECT_EQ(L"AppMinimize{}Application{}{}status<{z}>true",
              events::BuildEventString(L"AppMinimize", L"Application", {{L"status", L"true"}}));
    EXPECT_EQ(L"E{}P{}{}", events::BuildEventString(L"E", L"P", {}));
    EXPECT_EQ(L"a<{z}>1<{!z!}>b<{z}><{!z!}>c<{z}>3",
              events::BuildPropertyList({{L"a", L"1"}, {L"b", L""}, {L"c", L"3"}}));
}

} // namespace
