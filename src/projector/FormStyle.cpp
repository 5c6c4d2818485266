#include "projector/FormStyle.h"

#include "package/PackageForm.h"

#include <iterator>

namespace kiv::projector {

namespace {

struct SStyleName
{
    const wchar_t* name;
    SFormStyle style;
};

using kiv::package::EFade;
using kiv::package::EGeometryUnit;
using kiv::package::EStartState;
using kiv::package::EWindowKind;
using kiv::package::EWindowStyle;
using kiv::package::StoredValue;

constexpr SFormStyle Normal(EWindowStyle style)
{
    return SFormStyle{EWindowKind::Normal, style};
}

constexpr SFormStyle kTransparent{EWindowKind::Transparent, EWindowStyle::Standard};

// The two hosts spell the sizeable styles differently.
constexpr SStyleName kMacStyles[] = {
    {L"standard", Normal(EWindowStyle::Standard)},
    {L"sizablestandard", Normal(EWindowStyle::SizeableStandard)},
    {L"tool", Normal(EWindowStyle::Tool)},
    {L"sizabletool", Normal(EWindowStyle::SizeableTool)},
    {L"dialog", Normal(EWindowStyle::Dialog)},
    {L"noborder", Normal(EWindowStyle::NoBorder)},
    {L"transparent", kTransparent},
};
constexpr SStyleName kWindowsStyles[] = {
    {L"standard", Normal(EWindowStyle::Standard)},
    {L"sizeablestandard", Normal(EWindowStyle::SizeableStandard)},
    {L"tool", Normal(EWindowStyle::Tool)},
    {L"sizeabletool", Normal(EWindowStyle::SizeableTool)},
    {L"dialog", Normal(EWindowStyle::Dialog)},
    {L"noborder", Normal(EWindowStyle::NoBorder)},
    {L"transparent", kTransparent},
};

template <std::size_t N>
SFormStyle Lookup(const SStyleName (&table)[N], const std::wstring& strName)
{
    for (const SStyleName& entry : table) {
        if (strName == entry.name) {
            return entry.style;
        }
    }
    return SFormStyle{};
}

template <std::size_t N> std::vector<std::wstring> Names(const SStyleName (&table)[N])
{
    std::vector<std::wstring> names;
    for (const SStyleName& entry : table) {
        names.emplace_back(entry.name);
    }
    return names;
}

} // namespace

SFormStyle FormStyleFromName(const std::wstring& strName, EFlavour flavour)
{
    return flavour == EFlavour::Mac ? Lookup(kMacStyles, strName) : Lookup(kWindowsStyles, strName);
}

std::vector<std::wstring> FormStyleNames(EFlavour flavour)
{
    return flavour == EFlavour::Mac ? Names(kMacStyles) : Names(kWindowsStyles);
}

void InitialiseCreatedForm(CPackageForm& form, const std::wstring& strName, int x, int y, int width,
                           int height, const std::wstring& strStyle, EFlavour flavour)
{
    const SFormStyle style = FormStyleFromName(strStyle, flavour);
    form.m_strName = strName;
    form.m_bCentre = false;
    form.m_x = x;
    form.m_y = y;
    form.m_width = width;
    form.m_height = height;
    form.m_sizeUnit = StoredValue(EGeometryUnit::Pixels);
    form.m_positionUnit = StoredValue(EGeometryUnit::Pixels);
    form.m_kind = StoredValue(style.kind);
    form.m_style = StoredValue(style.style);
    form.m_bMaximiseButton = true;
    form.m_bMinimiseButton = true;
    form.m_bCloseButton = true;
    form.m_startState = StoredValue(EStartState::Normal);
    form.m_bScale = true;
    form.m_bKeepAspect = flavour == EFlavour::Mac;
    form.m_bVisible = true;
    form.m_bTopmost = false;
    form.m_alpha = 255;
    form.m_fadeDelay = 0;
    form.m_fadeIn = StoredValue(EFade::Off);
    form.m_fadeOut = StoredValue(EFade::Off);
    form.m_bEscapeCloses = false;
    form.m_bAltF4Closes = true;
    form.m_bHideCaption = false;
}

} // namespace kiv::projector
