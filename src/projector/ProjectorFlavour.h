// Which host's rules the projector follows. Builds follow their own flavour; tests run both.
#pragma once

#include "system/Platform.h"

enum class EProjectorFlavour { Mac, Windows };

inline constexpr EProjectorFlavour kBuildProjectorFlavour =
    kWindowsFlavour ? EProjectorFlavour::Windows : EProjectorFlavour::Mac;
