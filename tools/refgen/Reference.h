// The authors' reference, written from the runtime's own tables: the command lists of every
// module (the ".def" files), the module description catalogues of both flavours, the event table,
// the reserved calls and the bridge's encoders. One build writes both flavours' pages: every
// table of both flavours is compiled into every build.
#pragma once

#include "commandsplugin/CommandTable.h"

#include <string>
#include <vector>

namespace kiv::refgen {

struct SPage
{
    std::string fileName; // inside docs/reference
    std::string text;
};

// Every module the reference covers: the built-in ones and the extensions of this source tree.
const std::vector<const kiv::commands::SModuleTable*>& Modules();

// The hand-written pages the index links to, below docs/reference.
struct SExamplePage
{
    const char* fileName;
    const char* title;
};
const std::vector<SExamplePage>& ExamplePages();

std::string ModuleFileName(const kiv::commands::SModuleTable& module);

SPage IndexPage();
SPage ModulePage(const kiv::commands::SModuleTable& module);
SPage EventsPage();
SPage DescriptionPage();
SPage WireFormatPage();
SPage ValuesPage();

// Every generated page, in a fixed order.
std::vector<SPage> BuildReference();

} // namespace kiv::refgen
