#include "projector/FormGeometry.h"

#include "package/PackageForm.h"

namespace kiv::projector {

namespace {

constexpr int kWindowKindShaped = 2;
constexpr int kWindowKindTransparent = 3;
constexpr int kStyleSizable = 1;
constexpr int kStyleSizableTool = 3;
constexpr int kStyleNoBorder = 5;

// Every step is stored at its own precision so that x87 builds round like the hosts do.
int Percentage(int whole, int value, EProjectorFlavour flavour)
{
    if (flavour == EProjectorFlavour::Mac) {
        volatile float scale = static_cast<float>(whole) / 100.0f;
        volatile float scaled = scale * static_cast<float>(value);
        return static_cast<int>(scaled);
    }
    volatile double scale = static_cast<double>(whole) * 0.01;
    volatile double scaled = scale * static_cast<double>(value);
    return static_cast<int>(scaled);
}

int Extent(int unit, int value, int whole, EProjectorFlavour flavour)
{
    switch (unit) {
    case 0:
        return value;
    case 1:
        return Percentage(whole, value, flavour);
    default:
        return 0;
    }
}

} // namespace

int FormWidth(const CPackageForm& form, int screenWidth, EProjectorFlavour flavour)
{
    return Extent(form.m_sizeUnit, form.m_width, screenWidth, flavour);
}

int FormHeight(const CPackageForm& form, int screenHeight, EProjectorFlavour flavour)
{
    return Extent(form.m_sizeUnit, form.m_height, screenHeight, flavour);
}

int FormX(const CPackageForm& form, int screenWidth, EProjectorFlavour flavour)
{
    if (form.m_bCentre) {
        return screenWidth / 2 - form.m_width / 2;
    }
    return Extent(form.m_positionUnit, form.m_x, screenWidth, flavour);
}

int FormY(const CPackageForm& form, int screenHeight, EProjectorFlavour flavour)
{
    if (form.m_bCentre) {
        return screenHeight / 2 - form.m_height / 2;
    }
    return Extent(form.m_positionUnit, form.m_y, screenHeight, flavour);
}

SFormRect FormRectBottomLeft(const CPackageForm& form, int screenWidth, int screenHeight,
                             EProjectorFlavour flavour)
{
    SFormRect rect;
    rect.x = FormX(form, screenWidth, flavour);
    rect.width = FormWidth(form, screenWidth, flavour);
    rect.height = FormHeight(form, screenHeight, flavour);
    rect.y = screenHeight - FormY(form, screenHeight, flavour) - rect.height;
    return rect;
}

unsigned FormCreateMask(const CPackageForm& form)
{
    if (form.m_kind == kWindowKindTransparent || form.m_kind == kWindowKindShaped ||
        form.m_style == kStyleNoBorder) {
        return kFormMaskBorderless;
    }
    unsigned mask = kFormMaskTitled;
    if (form.m_bCloseButton) {
        mask |= kFormMaskClosable;
    }
    if (form.m_bMinimiseButton) {
        mask |= kFormMaskMiniaturizable;
    }
    if (form.m_bMaximiseButton || form.m_style == kStyleSizable ||
        form.m_style == kStyleSizableTool) {
        mask |= kFormMaskResizable;
    }
    return mask;
}

} // namespace kiv::projector
