// The createForm style names of each flavour and the window kind and style they stand for.
#pragma once

#include "package/PackageEnums.h"
#include "system/Flavour.h"

#include <string>
#include <vector>

class CPackageForm;

namespace kiv::projector {

struct SFormStyle
{
    kiv::package::EWindowKind kind = kiv::package::EWindowKind::Normal;
    kiv::package::EWindowStyle style = kiv::package::EWindowStyle::Standard;
};

// Unknown names give the standard window.
SFormStyle FormStyleFromName(const std::wstring& strName, EFlavour flavour);
// Every name FormStyleFromName knows in that flavour, in table order.
std::vector<std::wstring> FormStyleNames(EFlavour flavour);

// Fills a package form for a window the movie creates at run time.
void InitialiseCreatedForm(CPackageForm& form, const std::wstring& strName, int x, int y, int width,
                           int height, const std::wstring& strStyle, EFlavour flavour);

} // namespace kiv::projector
