/*
 * Turns a package form's stored size and position into a rectangle that lies on the screen. Each
 * size is read in pixels or as a percentage of the screen, then clamped between kFormMinExtent and
 * the screen. Each position is clamped so that the whole form stays visible. A screen extent of
 * zero or less is replaced by a fallback, and a huge one is capped. FormRectBottomLeft flips the
 * vertical position for a bottom-left origin, and FormCreateMask picks the window style bits from
 * the form's kind, style and buttons.
 */
#include "projector/FormGeometry.h"

#include "package/PackageForm.h"

#include <algorithm>
#include <climits>

namespace kiv::projector {

namespace {

using kiv::package::EGeometryUnit;
using kiv::package::EWindowKind;
using kiv::package::EWindowStyle;

// Float to int without the undefined behaviour of an out-of-range conversion: a percentage of
// millions, or of INT_MAX, saturates and is then fitted on the screen like any other size.
template <typename T> int Saturated(T value)
{
    if (value >= static_cast<T>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<T>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Every step is stored at its own precision so that x87 builds round like the hosts do.
int Percentage(int whole, int value, EFlavour flavour)
{
    // Mac works in float and divides by 100; the other flavours multiply by 0.01 in double. For a
    // 1000 wide screen and 50 percent, both give 500, and the conversion then drops any fraction.
    if (flavour == EFlavour::Mac) {
        volatile float scale = static_cast<float>(whole) / 100.0f;
        volatile float scaled = scale * static_cast<float>(value);
        return Saturated<float>(scaled);
    }
    volatile double scale = static_cast<double>(whole) * 0.01;
    volatile double scaled = scale * static_cast<double>(value);
    return Saturated<double>(scaled);
}

int Extent(EGeometryUnit unit, int value, int whole, EFlavour flavour)
{
    switch (unit) {
    case EGeometryUnit::Pixels:
        return value;
    case EGeometryUnit::Percent:
        return Percentage(whole, value, flavour);
    }
    // A unit that is not listed yields 0, which is later clamped like any other value.
    return 0;
}

int UsableExtent(int reported, int fallback)
{
    // Zero or a negative value means the screen is unknown, so the fallback is used; larger
    // screens are capped at kLargestScreenExtent.
    if (reported <= 0) {
        return fallback;
    }
    return std::min(reported, kLargestScreenExtent);
}

int FitExtent(long long wanted, int screen)
{
    return static_cast<int>(std::clamp<long long>(wanted, kFormMinExtent, screen));
}

// Where a window of that (already fitted) extent may start so that all of it is on the screen.
int FitPosition(long long wanted, int extent, int screen)
{
    // For a 1024 wide screen and an 800 wide form, any wanted x is clamped to 0..224; an extent
    // wider than the screen starts at 0.
    return static_cast<int>(std::clamp<long long>(wanted, 0, std::max(0, screen - extent)));
}

int RawWidth(const CPackageForm& form, int screenWidth, EFlavour flavour)
{
    return Extent(form.GetSizeUnit(), form.m_width, screenWidth, flavour);
}

int RawHeight(const CPackageForm& form, int screenHeight, EFlavour flavour)
{
    return Extent(form.GetSizeUnit(), form.m_height, screenHeight, flavour);
}

// A centred form uses its stored size, halved on its own so that no sum can overflow.
long long RawX(const CPackageForm& form, int screenWidth, EFlavour flavour)
{
    // A centred form ignores its units, so a 1024 wide screen and a stored width of 600 give 512 -
    // 300 = 212.
    if (form.m_bCentre) {
        return static_cast<long long>(screenWidth / 2) - form.m_width / 2;
    }
    return Extent(form.GetPositionUnit(), form.m_x, screenWidth, flavour);
}

long long RawY(const CPackageForm& form, int screenHeight, EFlavour flavour)
{
    if (form.m_bCentre) {
        return static_cast<long long>(screenHeight / 2) - form.m_height / 2;
    }
    return Extent(form.GetPositionUnit(), form.m_y, screenHeight, flavour);
}

} // namespace

void UsableScreenSize(int& width, int& height)
{
    width = UsableExtent(width, kFallbackScreenWidth);
    height = UsableExtent(height, kFallbackScreenHeight);
}

SFormRect FitOnScreen(long long x, long long y, long long width, long long height, int screenWidth,
                      int screenHeight)
{
    // The screen is made usable before fitting, so a zero extent from the system still yields a
    // rectangle of sensible size.
    UsableScreenSize(screenWidth, screenHeight);
    SFormRect rect;
    rect.width = FitExtent(width, screenWidth);
    rect.height = FitExtent(height, screenHeight);
    rect.x = FitPosition(x, rect.width, screenWidth);
    rect.y = FitPosition(y, rect.height, screenHeight);
    return rect;
}

int FormWidth(const CPackageForm& form, int screenWidth, EFlavour flavour)
{
    const int screen = UsableExtent(screenWidth, kFallbackScreenWidth);
    return FitExtent(RawWidth(form, screen, flavour), screen);
}

int FormHeight(const CPackageForm& form, int screenHeight, EFlavour flavour)
{
    const int screen = UsableExtent(screenHeight, kFallbackScreenHeight);
    return FitExtent(RawHeight(form, screen, flavour), screen);
}

int FormX(const CPackageForm& form, int screenWidth, EFlavour flavour)
{
    const int screen = UsableExtent(screenWidth, kFallbackScreenWidth);
    // The width is fitted again here, so the position is clamped against the same width that
    // FormWidth returns.
    return FitPosition(RawX(form, screen, flavour), FormWidth(form, screen, flavour), screen);
}

int FormY(const CPackageForm& form, int screenHeight, EFlavour flavour)
{
    const int screen = UsableExtent(screenHeight, kFallbackScreenHeight);
    return FitPosition(RawY(form, screen, flavour), FormHeight(form, screen, flavour), screen);
}

SFormRect FormRectBottomLeft(const CPackageForm& form, int screenWidth, int screenHeight,
                             EFlavour flavour)
{
    UsableScreenSize(screenWidth, screenHeight);
    SFormRect rect;
    rect.x = FormX(form, screenWidth, flavour);
    rect.width = FormWidth(form, screenWidth, flavour);
    rect.height = FormHeight(form, screenHeight, flavour);
    // Flips a top-left y into a bottom-left one: a 768 high screen, a top of 100 and a height of
    // 200 give y 468.
    rect.y = screenHeight - FormY(form, screenHeight, flavour) - rect.height;
    return rect;
}

unsigned FormCreateMask(const CPackageForm& form)
{
    const EWindowKind kind = form.GetKind();
    const EWindowStyle style = form.GetStyle();
    // Transparent, shaped and borderless forms get only the borderless mask, whatever buttons they
    // set.
    if (kind == EWindowKind::Transparent || kind == EWindowKind::Shaped ||
        style == EWindowStyle::NoBorder) {
        return kFormMaskBorderless;
    }
    unsigned mask = kFormMaskTitled;
    if (form.m_bCloseButton) {
        mask |= kFormMaskClosable;
    }
    if (form.m_bMinimiseButton) {
        mask |= kFormMaskMiniaturizable;
    }
    // A maximise button or a sizeable style makes the form resizable.
    if (form.m_bMaximiseButton || style == EWindowStyle::SizeableStandard ||
        style == EWindowStyle::SizeableTool) {
        mask |= kFormMaskResizable;
    }
    return mask;
}

} // namespace kiv::projector
