#include "projector/FormGeometry.h"

#include "package/PackageForm.h"

namespace kiv::projector {

namespace {

using kiv::package::EGeometryUnit;
using kiv::package::EWindowKind;
using kiv::package::EWindowStyle;

// Every step is stored at its own precision so that x87 builds round like the hosts do.
int Percentage(int whole, int value, EFlavour flavour)
{
    if (flavour == EFlavour::Mac) {
        volatile float scale = static_cast<float>(whole) / 100.0f;
        volatile float scaled = scale * static_cast<float>(value);
        return static_cast<int>(scaled);
    }
    volatile double scale = static_cast<double>(whole) * 0.01;
    volatile double scaled = scale * static_cast<double>(value);
    return static_cast<int>(scaled);
}

int Extent(EGeometryUnit unit, int value, int whole, EFlavour flavour)
{
    switch (unit) {
    case EGeometryUnit::Pixels:
        return value;
    case EGeometryUnit::Percent:
        return Percentage(whole, value, flavour);
    }
    return 0;
}

} // namespace

int FormWidth(const CPackageForm& form, int screenWidth, EFlavour flavour)
{
    return Extent(form.GetSizeUnit(), form.m_width, screenWidth, flavour);
}

int FormHeight(const CPackageForm& form, int screenHeight, EFlavour flavour)
{
    return Extent(form.GetSizeUnit(), form.m_height, screenHeight, flavour);
}

int FormX(const CPackageForm& form, int screenWidth, EFlavour flavour)
{
    if (form.m_bCentre) {
        return screenWidth / 2 - form.m_width / 2;
    }
    return Extent(form.GetPositionUnit(), form.m_x, screenWidth, flavour);
}

int FormY(const CPackageForm& form, int screenHeight, EFlavour flavour)
{
    if (form.m_bCentre) {
        return screenHeight / 2 - form.m_height / 2;
    }
    return Extent(form.GetPositionUnit(), form.m_y, screenHeight, flavour);
}

SFormRect FormRectBottomLeft(const CPackageForm& form, int screenWidth, int screenHeight,
                             EFlavour flavour)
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
    const EWindowKind kind = form.GetKind();
    const EWindowStyle style = form.GetStyle();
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
    if (form.m_bMaximiseButton || style == EWindowStyle::SizeableStandard ||
        style == EWindowStyle::SizeableTool) {
        mask |= kFormMaskResizable;
    }
    return mask;
}

} // namespace kiv::projector
