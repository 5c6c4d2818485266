// Menu captions become parts of movie function and event names, so the characters that script
// names cannot hold are dropped or turned into "_".
#pragma once

#include "system/Flavour.h"

#include <string>

namespace kiv::events {

// Windows drops "&", "(", ")" and "," and turns double quote, ".", "{", "}" and space into "_";
// the Mac drops only "&" and turns the other eight into "_". "&Save As..." gives "Save_As___".
std::wstring MenuItemIdentifier(const std::wstring& caption, EFlavour flavour = kBuildFlavour);

} // namespace kiv::events
