// Which runtime's rules this build follows: the Windows or the Mac one. It is a build setting
// (KIV_FLAVOUR), apart from the platform the build targets; ask here instead of testing compiler
// macros. Tests that run both flavours take the flavour as a value.
#pragma once

#include "BuildFlavour.h"

enum class EFlavour { Windows, Mac };

inline constexpr EFlavour kBuildFlavour = KIV_FLAVOUR_WINDOWS ? EFlavour::Windows : EFlavour::Mac;
inline constexpr bool kWindowsFlavour = kBuildFlavour == EFlavour::Windows;
