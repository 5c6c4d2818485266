// How module code reaches a form of the runtime's dispatcher. Extension libraries are built on
// their own and carry their own copy of the module base class; a form lookup compiled into them
// would read the runtime's private tables through the extension's idea of their layout, which
// changes whenever the dispatcher does. So the dispatcher starts with this route, filled in by its
// constructor, and module code reads nothing else of it. The route's type and its place at offset
// 0 of the dispatcher are part of the extension interface: never move, reorder or change them.
#pragma once

#include <cstring>

class CCommandsHandler;
class CCommandsHandlerForm;

struct SFormRoute
{
    // Runs in the runtime; null when no form has the id.
    using FindFormFunction = CCommandsHandlerForm* (*)(const CCommandsHandler* pHandler, int id);

    FindFormFunction pfnFindForm = nullptr;
};

// Needs no definition of the dispatcher: only the route's bytes at its start are read.
inline CCommandsHandlerForm* FindFormThroughRoute(const CCommandsHandler* pHandler, int id)
{
    if (pHandler == nullptr) {
        return nullptr;
    }
    SFormRoute route;
    std::memcpy(&route, static_cast<const void*>(pHandler), sizeof route);
    return route.pfnFindForm != nullptr ? route.pfnFindForm(pHandler, id) : nullptr;
}
