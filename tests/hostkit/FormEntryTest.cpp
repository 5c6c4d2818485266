// What every host takes alike from a form's entry: the window's title and when and how it fades.
#include "hostkit/FormEntry.h"

#include "package/PackageEnums.h"
#include "package/PackageForm.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using kiv::package::EWindowKind;

// A default entry gives "form"; a cleared title gives an empty title, so FormWindowTitle puts no
// default in place of an empty one.
TEST(FormEntryTest, EveryFormCarriesItsEntrysTitle)
{
    CPackageForm entry;
    EXPECT_EQ(FormWindowTitle(entry), L"form");
    entry.m_strWindowTitle = L"Main window \u00e9";
    EXPECT_EQ(FormWindowTitle(entry), L"Main window \u00e9");
    entry.m_strWindowTitle.clear();
    EXPECT_EQ(FormWindowTitle(entry), L"");
}

// One fade case: the entry's kind, switches and delay, then the expected flags and delay.
struct SFadeCase
{
    const char* pName;
    EWindowKind kind;
    int fadeIn;
    int fadeOut;
    int delay;
    bool bFadeIn;
    bool bFadeOut;
    // The delay FormFade should report; 0 whenever neither fade is on.
    int effectiveDelay;
};

TEST(FormEntryTest, OneFadeRuleForEveryHost)
{
    // The rows show the rule: only Alpha and Transparent kinds fade, a switch counts only when it
    // is exactly 1, and the delay must be above 0. INT_MIN is turned down like any negative delay.
    const SFadeCase kCases[] = {
        {"alpha, both", EWindowKind::Alpha, 1, 1, 20, true, true, 20},
        {"transparent, in only", EWindowKind::Transparent, 1, 0, 5, true, false, 5},
        {"alpha, out only", EWindowKind::Alpha, 0, 1, 1, false, true, 1},
        {"normal kind never fades", EWindowKind::Normal, 1, 1, 20, false, false, 0},
        {"shaped kind never fades", EWindowKind::Shaped, 1, 1, 20, false, false, 0},
        {"zero delay: no fade", EWindowKind::Alpha, 1, 1, 0, false, false, 0},
        {"negative delay: no fade", EWindowKind::Transparent, 1, 1, -5, false, false, 0},
        {"most negative delay", EWindowKind::Alpha, 1, 1, INT_MIN, false, false, 0},
        {"switches other than 1 are off", EWindowKind::Alpha, 2, -1, 20, false, false, 0},
        {"neither switch", EWindowKind::Alpha, 0, 0, 20, false, false, 0},
    };
    for (const SFadeCase& c : kCases) {
        CPackageForm entry;
        // The entry stores its kind as int, so the enum is cast.
        entry.m_kind = static_cast<int>(c.kind);
        entry.m_fadeIn = c.fadeIn;
        entry.m_fadeOut = c.fadeOut;
        entry.m_fadeDelay = c.delay;
        const SFormFade fade = FormFade(entry);
        EXPECT_EQ(fade.bFadeIn, c.bFadeIn) << c.pName;
        EXPECT_EQ(fade.bFadeOut, c.bFadeOut) << c.pName;
        EXPECT_EQ(fade.delay, c.effectiveDelay) << c.pName;
        // Whenever either fade is on, the reported delay must be positive.
        if (fade.bFadeIn || fade.bFadeOut) {
            EXPECT_GT(fade.delay, 0) << c.pName << ": a fade always has a step to time";
        }
    }
}

} // namespace
