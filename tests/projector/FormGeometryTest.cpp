/*
 * Checks the projector's form geometry against fixed tables. FormRectBottomLeft turns a package
 * form's stored units, position and size into a bottom-left window rectangle on a 1280 × 800
 * screen. FitOnScreen places a run-time request given in top-left coordinates onto a host-reported
 * screen. FormWidth shows how each flavour rounds a percentage. FormCreateMask maps a form's kind,
 * style and button flags to a window style mask. Each group is a parameterised table, so adding a
 * case means adding one line of inputs and expected values.
 */
#include "projector/FormGeometry.h"
#include "package/PackageForm.h"

#include <climits>
#include <gtest/gtest.h>

namespace kiv::projector {
namespace {

struct SGeometryCase
{
    const char* label;
    EFlavour flavour;
    bool centre;
    int sizeUnit, positionUnit, x, y, width, height;
    // Worked example for the "pixels" case: a top of 20 and a height of 200 on an 800-high screen
    // give a bottom of 800 - 20 - 200 = 580.
    SFormRect expected; // bottom-left convention
};

class FormGeometryTest : public ::testing::TestWithParam<SGeometryCase>
{
};

TEST_P(FormGeometryTest, RectOnA1280By800Screen)
{
    const SGeometryCase& c = GetParam();
    CPackageForm form;
    form.m_bCentre = c.centre;
    form.m_sizeUnit = c.sizeUnit;
    form.m_positionUnit = c.positionUnit;
    form.m_x = c.x;
    form.m_y = c.y;
    form.m_width = c.width;
    form.m_height = c.height;
    // The screen size is fixed at 1280 × 800 for every case, so all expected rectangles are in
    // that frame.
    const SFormRect rect = FormRectBottomLeft(form, 1280, 800, c.flavour);
    EXPECT_EQ(rect.x, c.expected.x);
    EXPECT_EQ(rect.y, c.expected.y);
    EXPECT_EQ(rect.width, c.expected.width);
    EXPECT_EQ(rect.height, c.expected.height);
}

constexpr auto kMac = EFlavour::Mac;
constexpr auto kWin = EFlavour::Windows;

INSTANTIATE_TEST_SUITE_P(
    Cases, FormGeometryTest,
    ::testing::Values(
        SGeometryCase{"pixels", kMac, false, 0, 0, 10, 20, 300, 200, {10, 580, 300, 200}},
        SGeometryCase{"percent", kMac, false, 1, 1, 10, 25, 50, 50, {128, 200, 640, 400}},
        // An unknown unit reads as 0, and no window is smaller than a pixel.
        SGeometryCase{"unknownUnits", kWin, false, 2, 3, 10, 20, 300, 200, {0, 799, 1, 1}},
        // Centring uses the stored numbers, even when they are percentages.
        SGeometryCase{"centredPercent", kMac, true, 1, 0, 5, 5, 50, 50, {615, 25, 640, 400}},
        SGeometryCase{"centredOdd", kWin, true, 0, 0, 0, 0, 301, 201, {490, 299, 301, 201}},
        // 1280/100*33 in single precision is 422.39..., 1280*0.01*33 in double 422.4...
        SGeometryCase{"thirdMac", kMac, false, 1, 1, 33, 0, 33, 0, {422, 799, 422, 1}},
        SGeometryCase{"thirdWin", kWin, false, 1, 1, 33, 0, 33, 0, {422, 799, 422, 1}},
        // Sizes beyond the screen, in pixels or percent, give the whole screen.
        SGeometryCase{"hugePixels", kWin, false, 0, 0, 0, 0, 30000, 30000, {0, 0, 1280, 800}},
        SGeometryCase{
            "millionPercent", kMac, false, 1, 0, 0, 0, 1000000, 1000000, {0, 0, 1280, 800}},
        // Percent times the screen beyond the int range saturates instead of overflowing.
        SGeometryCase{"maxPercentMac",
                      kMac,
                      false,
                      1,
                      1,
                      INT_MAX,
                      INT_MIN,
                      INT_MAX,
                      INT_MAX,
                      {0, 0, 1280, 800}},
        SGeometryCase{
            "minPercentWin", kWin, false, 1, 1, INT_MIN, INT_MAX, INT_MIN, INT_MIN, {0, 0, 1, 1}},
        SGeometryCase{"negativeSize", kWin, false, 0, 0, 10, 20, -300, -5, {10, 779, 1, 1}},
        // Positions keep the whole window on the screen.
        SGeometryCase{"offRight", kMac, false, 0, 0, 5000, 790, 300, 200, {980, 0, 300, 200}},
        SGeometryCase{"offLeft", kWin, false, 0, 0, -50, -5000, 300, 200, {0, 600, 300, 200}},
        SGeometryCase{"extremePixels",
                      kWin,
                      false,
                      0,
                      0,
                      INT_MAX,
                      INT_MIN,
                      INT_MAX,
                      INT_MIN,
                      {0, 799, 1280, 1}},
        SGeometryCase{"centredHuge", kMac, true, 0, 0, 0, 0, INT_MIN, INT_MAX, {1279, 0, 1, 800}}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// FormWidth truncates toward zero: 57.999... becomes 57 and 62.999996 becomes 62. So each flavour
// ends up one apart from the other, in opposite directions.
TEST(FormGeometryPrecision, FlavoursRoundTheirOwnWay)
{
    // 116 * 0.01 * 50 is 57.99999999999999 in double, 116 / 100 * 50 is 58 in single precision;
    // 105 / 100 * 60 is 62.999996 in single precision, 105 * 0.01 * 60 is 63 in double.
    CPackageForm form;
    form.m_sizeUnit = 1;
    form.m_width = 50;
    EXPECT_EQ(FormWidth(form, 116, EFlavour::Mac), 58);
    EXPECT_EQ(FormWidth(form, 116, EFlavour::Windows), 57);
    form.m_width = 60;
    EXPECT_EQ(FormWidth(form, 105, EFlavour::Mac), 62);
    EXPECT_EQ(FormWidth(form, 105, EFlavour::Windows), 63);
}

// What a movie asks at run time (top-left convention) and where the window goes on a 1280 x 800
// screen; a host reporting no screen or an impossible one is taken at a usable size.
struct SFitCase
{
    const char* label;
    // Requests are long long, so values beyond the int range can be given and are expected to
    // clamp rather than wrap.
    long long x, y, width, height;
    int screenWidth, screenHeight;
    SFormRect expected;
};

class FitOnScreenTest : public ::testing::TestWithParam<SFitCase>
{
};

TEST_P(FitOnScreenTest, Rect)
{
    const SFitCase& c = GetParam();
    const SFormRect rect = FitOnScreen(c.x, c.y, c.width, c.height, c.screenWidth, c.screenHeight);
    EXPECT_EQ(rect.x, c.expected.x);
    EXPECT_EQ(rect.y, c.expected.y);
    EXPECT_EQ(rect.width, c.expected.width);
    EXPECT_EQ(rect.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitOnScreenTest,
    ::testing::Values(
        SFitCase{"fits", 10, 20, 300, 200, 1280, 800, {10, 20, 300, 200}},
        SFitCase{"wholeScreen", 0, 0, 1280, 800, 1280, 800, {0, 0, 1280, 800}},
        SFitCase{"tooLarge", 10, 20, 30000, 30000, 1280, 800, {0, 0, 1280, 800}},
        SFitCase{"zero", 10, 20, 0, 0, 1280, 800, {10, 20, 1, 1}},
        SFitCase{"negative", 10, 20, -1, INT_MIN, 1280, 800, {10, 20, 1, 1}},
        SFitCase{"pushedBack", 1200, 700, 300, 200, 1280, 800, {980, 600, 300, 200}},
        SFitCase{"beforeTheScreen", -10, INT_MIN, 300, 200, 1280, 800, {0, 0, 300, 200}},
        SFitCase{"intRange", INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1280, 800, {0, 0, 1280, 800}},
        SFitCase{"noScreen", 0, 0, 5000, 5000, 0, -1, {0, 0, 1024, 768}},
        SFitCase{
            "impossibleScreen", 0, 0, INT_MAX, INT_MAX, INT_MAX, 100000, {0, 0, 16384, 16384}}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

struct SMaskCase
{
    int kind, style;
    bool maxButton, minButton, closeButton;
    unsigned expected;
};

class FormMaskTest : public ::testing::TestWithParam<SMaskCase>
{
};

TEST_P(FormMaskTest, StyleMask)
{
    CPackageForm form;
    form.m_kind = GetParam().kind;
    form.m_style = GetParam().style;
    form.m_bMaximiseButton = GetParam().maxButton;
    form.m_bMinimiseButton = GetParam().minButton;
    form.m_bCloseButton = GetParam().closeButton;
    EXPECT_EQ(FormCreateMask(form), GetParam().expected);
}

// One-letter aliases of the mask bits keep each table row on one line.
constexpr unsigned T = kFormMaskTitled, C = kFormMaskClosable, M = kFormMaskMiniaturizable,
                   R = kFormMaskResizable;

INSTANTIATE_TEST_SUITE_P(Cases, FormMaskTest,
                         ::testing::Values(SMaskCase{3, 0, true, true, true, 0},
                                           SMaskCase{2, 0, true, true, true, 0},
                                           SMaskCase{0, 5, true, true, true, 0},
                                           SMaskCase{0, 0, false, false, false, T},
                                           SMaskCase{0, 0, true, true, true, T | C | M | R},
                                           SMaskCase{0, 1, false, false, true, T | C | R},
                                           SMaskCase{0, 3, false, true, false, T | M | R},
                                           SMaskCase{0, 2, false, false, false, T},
                                           SMaskCase{0, 4, false, false, false, T}));

} // namespace
} // namespace kiv::projector
