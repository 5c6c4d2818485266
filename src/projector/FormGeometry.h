// Where a package form's window goes on a screen of a given size.
#pragma once

#include "system/Flavour.h"

class CPackageForm;

struct SFormRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Window style mask bits (Mac values; Windows forms derive their own styles from the same flags).
inline constexpr unsigned kFormMaskBorderless = 0;
inline constexpr unsigned kFormMaskTitled = 1u << 0;
inline constexpr unsigned kFormMaskClosable = 1u << 1;
inline constexpr unsigned kFormMaskMiniaturizable = 1u << 2;
inline constexpr unsigned kFormMaskResizable = 1u << 3;

namespace kiv::projector {

// Mac scales percentages in single precision, Windows in double precision by a factor of 0.01.
int FormWidth(const CPackageForm& form, int screenWidth, EFlavour flavour);
int FormHeight(const CPackageForm& form, int screenHeight, EFlavour flavour);
// A centred form uses its stored width, not the computed one, whatever its size unit.
int FormX(const CPackageForm& form, int screenWidth, EFlavour flavour);
int FormY(const CPackageForm& form, int screenHeight, EFlavour flavour);
// Y measured from the screen's bottom edge to the window's bottom edge.
SFormRect FormRectBottomLeft(const CPackageForm& form, int screenWidth, int screenHeight,
                             EFlavour flavour);
unsigned FormCreateMask(const CPackageForm& form);

} // namespace kiv::projector
