// The window rules every host inherits, as one table: happening x flavour x exit handler x form
// -> the events raised, in order, and what becomes of the window.
#include "hostkit/WindowRules.h"
#include "commandshandler/BridgeTokens.h"
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/RecordingForm.h"
#include "projector/Projector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace tokens = kiv::bridge::tokens;

using EF = EFlavour;
using EO = EWindowOutcome;

// Ids the two recording forms are created with. EventNames prefixes every event with them, so "0
// ..." is the main form and "1 ..." the second.
constexpr int kMain = 0;
constexpr int kSecond = 1;

// One thing a host can report. Run maps each to one CWindowRules call, and only CloseBox, Quit,
// Escape and CloseKey return an outcome.
enum class EHappening {
    CloseBox,
    Quit,
    Escape,
    CloseKey,
    Minimise,
    Maximise,
    Restore,
    ResizedNormal,
    ResizedMaximised,
    Moved,
    FocusGained,
    FocusLost,
    AppActivated,
    FilesDropped,
};

struct SRuleCase
{
    const char* pName;
    EHappening happening;
    EF flavour;
    // When true, SetUp enables the projector's exit handler and gives the form switch to both this
    // case's form and the main form.
    bool bExitHandler;
    // Either kMain or kSecond; it picks the form the happening is reported on.
    int formId;
    // "ID function" per call the movie receives; a dispatched event shows as "ID *EventName".
    std::vector<std::string> vEvents;
    // Only for the happenings that decide about the window.
    std::optional<EO> outcome;
};

std::string Narrow(const std::wstring& strText)
{
    // Narrows by cutting each wchar_t to char, which is enough for the ASCII event names compared
    // here.
    return std::string(strText.begin(), strText.end());
}

// The movie's calls on a form, in order, by name.
std::vector<std::string> EventNames(CRecordingForm& form)
{
    std::vector<std::string> vNames;
    for (const SFormCall& call : form.GetCallsWithoutId()) {
        // Only TransmitEventVariable calls with exactly two arguments count as events; any other
        // recorded call is skipped.
        if (call.strName != L"TransmitEventVariable" || call.vArgs.size() != 2) {
            continue;
        }
        std::wstring strName = call.vArgs[0];
        // For a dispatch call, the event name is the second argument up to the first field
        // separator, marked with "*". So the pair for AppExit reads "0 onAppExit", "0 *AppExit".
        if (strName == tokens::kDispatchEventFunction) {
            strName = L"*" + call.vArgs[1].substr(0, call.vArgs[1].find(tokens::kFieldSeparator));
        }
        vNames.push_back(std::to_string(form.GetId()) + " " + Narrow(strName));
    }
    return vNames;
}

class WindowRulesTest : public ::testing::TestWithParam<SRuleCase>
{
protected:
    // Each case gets a fresh projector, forms and rules, so no event or switch carries over
    // between rows.
    void SetUp() override
    {
        const SRuleCase& c = GetParam();
        m_pProjector = std::make_unique<CProjector>(nullptr, c.flavour, m_handler);
        // The fixture keeps these pointers only to read the recorded calls, and never deletes them
        // itself.
        m_pMain = new CRecordingForm(kMain, L"main");
        m_pSecond = new CRecordingForm(kSecond, L"second");
        m_pProjector->AddForm(m_pMain);
        m_pProjector->AddForm(m_pSecond);
        if (c.bExitHandler) {
            // Each flavour keeps the switch where its command puts it.
            m_pProjector->EnableExitHandler();
            // The case's form and the main form both get the switch; for a main-form case that is
            // one entry in the set.
            m_formsWithSwitch.insert(c.formId);
            m_formsWithSwitch.insert(kMain);
        }
        // The predicate reads m_formsWithSwitch at each call, so it reflects whatever SetUp put
        // there.
        m_pRules = std::make_unique<CWindowRules>(
            *m_pProjector, c.flavour, [this](CCommandsHandlerForm& form) {
                return m_formsWithSwitch.count(form.GetId()) > 0;
            });
    }

    void TearDown() override
    {
        // The rules go before the projector they were built from; m_handler, declared first among
        // the members, is destroyed last.
        m_pRules.reset();
        m_pProjector.reset();
    }

    std::optional<EO> Run(EHappening happening, CRecordingForm& form)
    {
        // A fixed size: every geometry happening gets the same values, and no case checks them.
        const SWindowSize size{300, 200, 310, 230};
        CWindowRules& rules = *m_pRules;
        switch (happening) {
        case EHappening::CloseBox:
            return rules.OnCloseBox(form);
        case EHappening::Quit:
            return rules.OnQuitRequest();
        case EHappening::Escape:
            return rules.OnEscapeKey(form);
        case EHappening::CloseKey:
            return rules.OnCloseKey(form);
        case EHappening::Minimise:
            rules.OnStateChanged(form, EWindowState::Minimised, size);
            break;
        case EHappening::Maximise:
            rules.OnStateChanged(form, EWindowState::Maximised, size);
            break;
        case EHappening::Restore:
            rules.OnStateChanged(form, EWindowState::Normal, size);
            break;
        case EHappening::ResizedNormal:
            rules.OnResized(form, EWindowState::Normal, size);
            break;
        case EHappening::ResizedMaximised:
            rules.OnResized(form, EWindowState::Maximised, size);
            break;
        case EHappening::Moved:
            rules.OnMoved(form, 5, 6);
            break;
        case EHappening::FocusGained:
            rules.OnFocus(form, true);
            break;
        case EHappening::FocusLost:
            rules.OnFocus(form, false);
            break;
        case EHappening::AppActivated:
            rules.OnAppActivation(true);
            break;
        case EHappening::FilesDropped:
            rules.OnFilesDropped(form, {L"/a/b.txt", L"/c.txt"});
            break;
        }
        // Geometry, focus, activation and drops give no outcome, so those rows expect an empty
        // one.
        return std::nullopt;
    }

    CCommandsHandler m_handler;
    std::unique_ptr<CProjector> m_pProjector;
    std::unique_ptr<CWindowRules> m_pRules;
    CRecordingForm* m_pMain = nullptr;
    CRecordingForm* m_pSecond = nullptr;
    std::set<int> m_formsWithSwitch;
};

TEST_P(WindowRulesTest, RaisesItsEventsInOrderAndDecidesTheWindow)
{
    const SRuleCase& c = GetParam();
    CRecordingForm& form = c.formId == kMain ? *m_pMain : *m_pSecond;
    const std::optional<EO> outcome = Run(c.happening, form);

    // Main-form events are listed before second-form events, so only the order within each form is
    // checked, not how the two forms interleave.
    std::vector<std::string> vEvents = EventNames(*m_pMain);
    for (const std::string& strEvent : EventNames(*m_pSecond)) {
        vEvents.push_back(strEvent);
    }
    EXPECT_EQ(vEvents, c.vEvents);
    // An outcome where none is expected, or none where one is, fails here before the values are
    // compared.
    ASSERT_EQ(outcome.has_value(), c.outcome.has_value());
    if (outcome) {
        // Outcomes are compared as their ToString names, so a failure prints readable values.
        EXPECT_STREQ(ToString(*outcome), ToString(*c.outcome));
    }
}

using V = std::vector<std::string>;
using H = EHappening;

// Closing differs by flavour. With the handler on the main form, Mac asks only onAppExit while
// Windows also sends onFormClose. A Windows second form hides without the handler and stops the
// movie with it. Escape on Windows ends at once even with the handler. Mac activation raises
// nothing, since Mac reports it through focus.
const SRuleCase kCases[] = {
    // ---- Closing and quitting.
    {"MacMainCloseEnds", H::CloseBox, EF::Mac, false, kMain, {}, EO::EndApplication},
    {"MacMainCloseAsksTheMovie",
     H::CloseBox,
     EF::Mac,
     true,
     kMain,
     {"0 onAppExit", "0 *AppExit"},
     EO::Keep},
    {"MacSecondCloseCloses", H::CloseBox, EF::Mac, false, kSecond, {}, EO::Close},
    {"MacSecondCloseIgnoresHandler", H::CloseBox, EF::Mac, true, kSecond, {}, EO::Close},
    {"WinMainCloseEnds", H::CloseBox, EF::Windows, false, kMain, {}, EO::EndApplication},
    {"WinMainCloseAsksTheMovie",
     H::CloseBox,
     EF::Windows,
     true,
     kMain,
     {"0 onAppExit", "0 *AppExit", "0 onFormClose", "0 *FormClose"},
     EO::Keep},
    {"WinSecondCloseHides", H::CloseBox, EF::Windows, false, kSecond, {}, EO::Hide},
    {"WinSecondCloseAsksTheMovie",
     H::CloseBox,
     EF::Windows,
     true,
     kSecond,
     {"1 onFormClose", "1 *FormClose"},
     EO::StopMovie},
    {"MacQuitEnds", H::Quit, EF::Mac, false, kMain, {}, EO::EndApplication},
    {"MacQuitAsksTheMovie", H::Quit, EF::Mac, true, kMain, {"0 onAppExit", "0 *AppExit"}, EO::Keep},
    {"WinQuitEnds", H::Quit, EF::Windows, false, kMain, {}, EO::EndApplication},
    {"WinQuitAsksTheMovie",
     H::Quit,
     EF::Windows,
     true,
     kMain,
     {"0 onAppExit", "0 *AppExit", "0 onFormClose", "0 *FormClose"},
     EO::Keep},
    {"MacEscapeOnMainIsTheCloseBox",
     H::Escape,
     EF::Mac,
     true,
     kMain,
     {"0 onAppExit", "0 *AppExit"},
     EO::Keep},
    {"MacEscapeHidesSecond", H::Escape, EF::Mac, false, kSecond, {}, EO::Hide},
    {"WinEscapeEndsWithoutAsking", H::Escape, EF::Windows, true, kMain, {}, EO::EndApplication},
    {"WinEscapeHidesSecond", H::Escape, EF::Windows, true, kSecond, {}, EO::Hide},
    {"WinCloseKeyAsksTheMovie",
     H::CloseKey,
     EF::Windows,
     true,
     kSecond,
     {"1 onAppExit", "1 *AppExit"},
     EO::Keep},
    {"WinCloseKeyCloses", H::CloseKey, EF::Windows, false, kSecond, {}, EO::Close},
    {"MacCloseKeyIsTheCloseBox", H::CloseKey, EF::Mac, false, kMain, {}, EO::EndApplication},

    // ---- Window states and geometry.
    {"MacMinimiseMain",
     H::Minimise,
     EF::Mac,
     false,
     kMain,
     {"0 onFormMinimize", "0 *FormMinimize", "0 onAppMinimize", "0 *AppMinimize"},
     {}},
    {"WinMinimiseMain",
     H::Minimise,
     EF::Windows,
     false,
     kMain,
     {"0 onFormMinimize", "0 *FormMinimize", "0 onAppMinimize", "0 *AppMinimize"},
     {}},
    {"WinMinimiseSecond",
     H::Minimise,
     EF::Windows,
     false,
     kSecond,
     {"1 onFormMinimize", "1 *FormMinimize"},
     {}},
    {"MacMaximiseMain",
     H::Maximise,
     EF::Mac,
     false,
     kMain,
     {"0 onFormMaximize", "0 *FormMaximize", "0 onAppMaximize", "0 *AppMaximize"},
     {}},
    {"WinMaximiseMain",
     H::Maximise,
     EF::Windows,
     false,
     kMain,
     {"0 onFormMaximize", "0 *FormMaximize"},
     {}},
    {"MacRestoreMain",
     H::Restore,
     EF::Mac,
     false,
     kMain,
     {"0 onFormRestore", "0 *FormRestore", "0 onAppRestore", "0 *AppRestore"},
     {}},
    {"MacResized",
     H::ResizedNormal,
     EF::Mac,
     false,
     kMain,
     {"0 onFormResize", "0 *FormResize"},
     {}},
    {"WinResizedRestoresFirst",
     H::ResizedNormal,
     EF::Windows,
     false,
     kMain,
     {"0 onFormRestore", "0 *FormRestore", "0 onAppRestore", "0 *AppRestore", "0 onFormResize",
      "0 *FormResize"},
     {}},
    {"MacZoomedIsMaximised",
     H::ResizedMaximised,
     EF::Mac,
     false,
     kSecond,
     {"1 onFormMaximize", "1 *FormMaximize"},
     {}},
    {"WinResizedMaximised",
     H::ResizedMaximised,
     EF::Windows,
     false,
     kSecond,
     {"1 onFormMaximize", "1 *FormMaximize", "1 onFormResize", "1 *FormResize"},
     {}},
    {"MacMoved",
     H::Moved,
     EF::Mac,
     false,
     kSecond,
     {"1 onFormReposition", "1 *FormReposition"},
     {}},
    {"WinMoved",
     H::Moved,
     EF::Windows,
     false,
     kSecond,
     {"1 onFormReposition", "1 *FormReposition"},
     {}},

    // ---- Focus and drops.
    {"MacMainFocusIsTheApplication",
     H::FocusGained,
     EF::Mac,
     false,
     kMain,
     {"0 onAppChangeFocus", "0 *AppChangeFocus", "0 onFormChangeFocus", "0 *FormChangeFocus"},
     {}},
    {"MacSecondFocusLost",
     H::FocusLost,
     EF::Mac,
     false,
     kSecond,
     {"1 onFormChangeFocus", "1 *FormChangeFocus"},
     {}},
    {"WinMainFocusIsOnlyTheForm",
     H::FocusGained,
     EF::Windows,
     false,
     kMain,
     {"0 onFormChangeFocus", "0 *FormChangeFocus"},
     {}},
    {"WinActivationOnTheMainForm",
     H::AppActivated,
     EF::Windows,
     false,
     kSecond,
     {"0 onAppChangeFocus", "0 *AppChangeFocus"},
     {}},
    {"MacActivationComesFromFocus", H::AppActivated, EF::Mac, false, kSecond, {}, {}},
    {"MacDrop", H::FilesDropped, EF::Mac, false, kSecond, {"1 onDragDrop", "1 *DragDrop"}, {}},
    {"WinDrop", H::FilesDropped, EF::Windows, false, kMain, {"0 onDragDrop", "0 *DragDrop"}, {}},
};

// Instances are named after pName, which is why the names hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, WindowRulesTest, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.pName); });

// With the exit handler on but no form at all, there is no movie to ask, so a quit request ends
// the application.
TEST(WindowRules, QuitWithoutAMainFormEnds)
{
    CCommandsHandler handler;
    CProjector projector(nullptr, EF::Mac, handler);
    projector.EnableExitHandler();
    // Built without a predicate, so no form has a switch of its own.
    CWindowRules rules(projector, EF::Mac);
    EXPECT_EQ(rules.OnQuitRequest(), EO::EndApplication);
}

// A quit signal asks the movie once; it cannot keep the run past a second signal or the grace.
TEST(WindowRules, AQuitSignalTheMovieHoldsIsBounded)
{
    using Clock = std::chrono::steady_clock;
    // Each flavour gets its own handler, projector and rules, so the second pass starts with no
    // signal recorded.
    for (const EF flavour : {EF::Mac, EF::Windows}) {
        CCommandsHandler handler;
        CProjector projector(nullptr, flavour, handler);
        auto* pMain = new CRecordingForm(kMain, L"main");
        projector.AddForm(pMain);
        projector.EnableExitHandler();
        // Every form has the switch, so the first signal is put to the movie.
        CWindowRules rules(projector, flavour, [](CCommandsHandlerForm&) { return true; });
        const Clock::time_point start = Clock::now();
        // Before any signal there is no deadline, so nothing is overdue even an hour on.
        EXPECT_FALSE(rules.QuitSignalOverdue(start + std::chrono::hours(1)));
        EXPECT_EQ(rules.OnQuitSignal(start), EO::Keep);
        const std::size_t asked = EventNames(*pMain).size();
        EXPECT_GT(asked, 0U);
        // The deadline is the time of the first signal plus kQuitSignalGrace. Overdue is
        // inclusive: false 1 ms before the deadline, true at it.
        EXPECT_EQ(rules.QuitSignalDeadline(), start + CWindowRules::kQuitSignalGrace);
        EXPECT_FALSE(rules.QuitSignalOverdue(start + CWindowRules::kQuitSignalGrace -
                                             std::chrono::milliseconds(1)));
        EXPECT_TRUE(rules.QuitSignalOverdue(start + CWindowRules::kQuitSignalGrace));
        // A second signal ends the run even inside the grace period.
        EXPECT_EQ(rules.OnQuitSignal(start + std::chrono::seconds(1)), EO::EndApplication);
        // The second signal is not put to the movie again.
        EXPECT_EQ(EventNames(*pMain).size(), asked);
    }
}

TEST(WindowRules, AQuitSignalWithoutTheExitHandlerEndsAtOnce)
{
    CCommandsHandler handler;
    CProjector projector(nullptr, EF::Mac, handler);
    projector.AddForm(new CRecordingForm(kMain, L"main"));
    // The exit handler is never enabled here, so the movie is not asked.
    CWindowRules rules(projector, EF::Mac);
    const auto now = std::chrono::steady_clock::now();
    EXPECT_EQ(rules.OnQuitSignal(now), EO::EndApplication);
    // A signal that ended at once sets no deadline, so nothing becomes overdue.
    EXPECT_FALSE(rules.QuitSignalOverdue(now + std::chrono::hours(1)));
}

TEST(WindowRules, WithoutAFormSwitchWindowsFormsUseTheProjectors)
{
    CCommandsHandler handler;
    CProjector projector(nullptr, EF::Windows, handler);
    auto* pSecond = new CRecordingForm(kSecond, L"second");
    projector.AddForm(new CRecordingForm(kMain, L"main"));
    projector.AddForm(pSecond);
    // No predicate, so the second form follows the projector's exit handler.
    CWindowRules rules(projector, EF::Windows);
    EXPECT_EQ(rules.OnCloseBox(*pSecond), EO::Hide);
    projector.EnableExitHandler();
    // The same rules object gives a different outcome once the handler is enabled, so it reads the
    // projector's state at each call rather than at construction.
    EXPECT_EQ(rules.OnCloseBox(*pSecond), EO::StopMovie);
}

} // namespace
