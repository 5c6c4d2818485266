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

// Every window, whatever the package or the movie asks, fits on the screen: at least one pixel and
// at most the screen in each direction, and wholly on it. A window larger than the screen shows
// nothing more, yet its surfaces cost memory in the player, the web view and the window system.
inline constexpr int kFormMinExtent = 1;
// A host that reports no screen, or one beyond any real display, is taken at these sizes.
inline constexpr int kFallbackScreenWidth = 1024;
inline constexpr int kFallbackScreenHeight = 768;
inline constexpr int kLargestScreenExtent = 16384;

// The screen size the rules work with, from what a host reported.
void UsableScreenSize(int& width, int& height);
// The rectangle (top-left convention) a window gets for the one it asked for. Wide inputs, so
// that sums and products of movie numbers cannot overflow on the way.
SFormRect FitOnScreen(long long x, long long y, long long width, long long height, int screenWidth,
                      int screenHeight);

// Mac scales percentages in single precision, Windows in double precision by a factor of 0.01.
// All four results are fitted on the screen as FitOnScreen does.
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
