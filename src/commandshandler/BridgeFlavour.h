// Which side of the bridge's two dialects a piece of code speaks. The build's own flavour is the
// default everywhere; taking it as a parameter lets one build exercise both.
#pragma once

#include "system/Platform.h"

namespace kiv::bridge {

enum class BridgeFlavour { Windows, Mac };

inline constexpr BridgeFlavour kBuildFlavour =
    kWindowsFlavour ? BridgeFlavour::Windows : BridgeFlavour::Mac;

} // namespace kiv::bridge
