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

// The two hosts spell the sizable styles differently.
constexpr SStyleName kMacStyles[] = {
    {L"standard", {0, 0}},    {L"sizablestandard", {0, 1}}, {L"tool", {0, 2}},
    {L"sizabletool", {0, 3}}, {L"dialog", {0, 4}},          {L"noborder", {0, 5}},
    {L"transparent", {3, 0}},
};
constexpr SStyleName kWindowsStyles[] = {
    {L"standard", {0, 0}},     {L"sizeablestandard", {0, 1}}, {L"tool", {0, 2}},
    {L"sizeabletool", {0, 3}}, {L"dialog", {0, 4}},           {L"noborder", {0, 5}},
    {L"transparent", {3, 0}},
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

} // namespace

SFormStyle FormStyleFromName(const std::wstring& strName, EProjectorFlavour flavour)
{
    return flavour == EProjectorFlavour::Mac ? Lookup(kMacStyles, strName)
                                             : Lookup(kWindowsStyles, strName);
}

void InitialiseCreatedForm(CPackageForm& form, const std::wstring& strName, int x, int y, int width,
                           int height, const std::wstring& strStyle, EProjectorFlavour flavour)
{
    const SFormStyle style = FormStyleFromName(strStyle, flavour);
    form.m_strName = strName;
    form.m_bCentre = false;
    form.m_x = x;
    form.m_y = y;
    form.m_width = width;
    form.m_height = height;
    form.m_sizeUnit = 0;
    form.m_positionUnit = 0;
    form.m_kind = style.kind;
    form.m_style = style.style;
    form.m_bMaximiseButton = true;
    form.m_bMinimiseButton = true;
    form.m_bCloseButton = true;
    form.m_startState = 0;
    form.m_bScale = true;
    form.m_bKeepAspect = flavour == EProjectorFlavour::Mac;
    form.m_bVisible = true;
    form.m_bTopmost = false;
    form.m_alpha = 255;
    form.m_fadeDelay = 0;
    form.m_fadeIn = 0;
    form.m_fadeOut = 0;
    form.m_bEscapeCloses = false;
    form.m_bAltF4Closes = true;
    form.m_bHideCaption = false;
}

} // namespace kiv::projector
