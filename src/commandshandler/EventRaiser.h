// One function per host event. Each makes the two calls the movie expects, in their fixed order:
// the direct call of the movie's own handler function and the call of "kiv.__dispatchEvent" with
// the event string. All return true when every call reached the form.
//
// Direct-call arguments travel in one text cut at a separator. Geometry events join theirs with
// "," as the movie's handlers have always received them (a form name holding a comma therefore
// arrives in two pieces); every other direct call uses a separator that occurs in none of its
// arguments (DirectCallArguments.h).
#pragma once

#include "system/Flavour.h"

#include <string>
#include <vector>

class CCommandsHandlerForm;

namespace kiv::events {

// Sizes in pixels (Windows) or points (Mac): the movie's area and the window's outer size.
bool RaiseFormResize(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                     int height);
bool RaiseFormMinimize(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                       int height);
bool RaiseFormMaximize(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                       int height);
bool RaiseFormRestore(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                      int height);
// A window state change as the hosts report it: the form event, then on the main form (id 0) the
// application event. The Mac alone reports maximising the application.
bool RaiseWindowMinimized(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                          int height);
bool RaiseWindowRestored(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                         int height);
bool RaiseWindowMaximized(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                          int height, EFlavour flavour = kBuildFlavour);
// The window's left and top edges.
bool RaiseFormReposition(CCommandsHandlerForm& form, int x, int y);
bool RaiseFormChangeFocus(CCommandsHandlerForm& form, bool bFocused);
bool RaiseFormClose(CCommandsHandlerForm& form);

// Application-wide events; raise them on the main form.
bool RaiseAppMinimize(CCommandsHandlerForm& mainForm);
bool RaiseAppMaximize(CCommandsHandlerForm& mainForm);
bool RaiseAppRestore(CCommandsHandlerForm& mainForm);
bool RaiseAppChangeFocus(CCommandsHandlerForm& mainForm, bool bActive);
bool RaiseAppExit(CCommandsHandlerForm& mainForm);
bool RaiseSplashClosed(CCommandsHandlerForm& mainForm);

// One event per edge the window reached, in the order left, right, top, bottom.
bool RaiseEdgeHits(CCommandsHandlerForm& form, bool bLeft, bool bRight, bool bTop, bool bBottom);

// The event first; then, on the Mac, always the direct call; on Windows by the menu type:
// "function" the direct call, "variable" sets "menu_" + identifier to "true", "frame" goes to the
// frame label named by the identifier, anything else nothing more.
bool RaiseMainMenuClick(CCommandsHandlerForm& form, const std::wstring& caption,
                        const std::wstring& menuType, EFlavour flavour = kBuildFlavour);
bool RaiseContextMenuClick(CCommandsHandlerForm& form, const std::wstring& caption,
                           const std::wstring& appCtxMenuType, EFlavour flavour = kBuildFlavour);
bool RaiseTrayMenuClick(CCommandsHandlerForm& form, const std::wstring& caption,
                        const std::wstring& trayMenuType, EFlavour flavour = kBuildFlavour);

// Full paths in drop order.
bool RaiseDragDrop(CCommandsHandlerForm& form, const std::vector<std::wstring>& paths);
// count is the number of earlier firings of that timer.
bool RaiseTimer(CCommandsHandlerForm& form, int timerId, int count);

} // namespace kiv::events
