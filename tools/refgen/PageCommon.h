// Pieces several pages share.
#pragma once

#include "commandsplugin/CommandTable.h"

#include <string>

namespace kiv::refgen {

// The line under every generated page's title.
std::string Banner();

// "Windows", "Mac", "Windows and Mac".
std::string FlavoursText(kiv::commands::EFlavours flavours);
std::string FlavourName(EFlavour flavour);

std::string ArgumentTypeName(kiv::commands::EArgumentType type);
// The answer's kind with a link to its place on the values page.
std::string ResultKindText(kiv::commands::EResultKind kind);

} // namespace kiv::refgen
