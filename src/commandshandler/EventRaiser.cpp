/*
 * Turns host notifications about windows, focus, menus, dropped files and timers into the two
 * calls each event's table entry prescribes: a direct call of the movie's handler function and a
 * dispatch call carrying the event string. The public functions render their inputs as strings and
 * pass them to Raise. Raise reads the entry, pairs the values with the entry's property names,
 * chooses the geometry or whole argument style and runs the calls in the entry's order. Results
 * are combined with && only after every call has been made, so one failed call never suppresses
 * the rest.
 */
#include "commandshandler/EventRaiser.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/DescriptionTokens.h"
#include "commandshandler/DirectCallArguments.h"
#include "commandshandler/EventString.h"
#include "commandshandler/EventTable.h"
#include "commandshandler/MenuIdentifier.h"
#include "commandsplugin/CommandReturn.h"
#include "system/SysStringHelper.h"

#include <cassert>
#include <optional>

namespace kiv::events {

namespace {

// Only the form with this id gets the application events after its own minimise, restore and
// maximise events.
constexpr int kMainFormId = 0;
constexpr wchar_t kTrue[] = L"true";
constexpr wchar_t kFalse[] = L"false";
constexpr wchar_t kGeometrySeparator[] = L",";
// Separates dropped paths, both in the direct-call text and in the array string built for the
// event property.
constexpr wchar_t kPathListSeparator[] = L"|";

std::wstring Decimal(int value)
{
    return CSysStringHelper::GetSingleton().FromInt(value);
}

const wchar_t* Flag(bool b)
{
    return b ? kTrue : kFalse;
}

// JoinDirectCallArguments picks the text and a separator for it; when it yields nothing the form
// is never called and the result is false.
bool DirectCall(CCommandsHandlerForm& form, const std::wstring& function,
                const std::vector<std::wstring>& arguments)
{
    const std::optional<SDirectCallArguments> joined = JoinDirectCallArguments(arguments);
    return joined && form.RaiseEvent(function, joined->strText, joined->strSeparator);
}

// Joins with "," and names "," as the separator, so the receiver cuts the text back at every
// comma: {"main","800","600"} goes out as "main,800,600".
bool GeometryCall(CCommandsHandlerForm& form, const std::wstring& function,
                  const std::vector<std::wstring>& arguments)
{
    return form.RaiseEvent(function,
                           CSysStringHelper::GetSingleton().Join(arguments, kGeometrySeparator),
                           kGeometrySeparator);
}

// Builds the event string and hands it to the dispatch function, naming the event field separator
// as the text's separator.
bool Dispatch(CCommandsHandlerForm& form, const std::wstring& eventName,
              const std::wstring& objectPath, const std::vector<EventProperty>& properties)
{
    return form.RaiseEvent(bridge::tokens::kDispatchEventFunction,
                           BuildEventString(eventName, objectPath, properties),
                           description::tokens::kEventFieldSeparator);
}

// The event's two calls as its table entry has them: the property values in the table's order,
// the direct call's arguments, and the names completed by the suffix. Without bDirectCall only
// the event goes out.
bool Raise(CCommandsHandlerForm& form, EEvent event, const std::vector<std::wstring>& values,
           const std::vector<std::wstring>& arguments, const std::wstring& suffix = {},
           bool bDirectCall = true)
{
    const SEventEntry& entry = GetEventEntry(event);
    // The counts must match the entry; with asserts off, the loop bound below keeps a mismatch
    // from reading past either the values or the table's fixed array.
    assert(values.size() == PropertyCount(entry));
    assert(arguments.size() == DirectArgumentCount(entry));
    std::vector<EventProperty> properties;
    for (std::size_t i = 0; i < values.size() && i < PropertyCount(entry); ++i) {
        properties.emplace_back(entry.properties[i].name, values[i]);
    }
    const auto direct = [&] {
        if (!bDirectCall) {
            return true;
        }
        // The suffix completes the handler's name; an empty suffix leaves the table's name as it
        // is.
        const std::wstring function = entry.directFunction + suffix;
        return entry.directStyle == EDirectStyle::Geometry ? GeometryCall(form, function, arguments)
                                                           : DirectCall(form, function, arguments);
    };
    const auto dispatch = [&] {
        return Dispatch(form, entry.name + suffix, entry.objectPath, properties);
    };
    // Each branch stores the first call's result before the second runs, so both calls are always
    // made and a failure only shows in the returned value.
    if (entry.order == ECallOrder::EventFirst) {
        const bool bDispatched = dispatch();
        // direct() stands left of && so it runs even when the dispatch failed.
        return direct() && bDispatched;
    }
    const bool bDirect = direct();
    const bool bDispatched = dispatch();
    return bDirect && bDispatched;
}

// Direct call with the single argument "true", then the event with status "true".
bool RaiseStatusEvent(CCommandsHandlerForm& form, EEvent event)
{
    return Raise(form, event, {kTrue}, {kTrue});
}

// The same five strings serve as the event's properties and the direct call's arguments: form
// name, client width and height, outer width and height; 800x600 inside 820x640 gives {name,
// "800", "600", "820", "640"}.
bool RaiseSizeEvent(CCommandsHandlerForm& form, EEvent event, int clientWidth, int clientHeight,
                    int width, int height)
{
    const std::vector<std::wstring> values = {form.GetName(), Decimal(clientWidth),
                                              Decimal(clientHeight), Decimal(width),
                                              Decimal(height)};
    return Raise(form, event, values, values);
}

bool RaiseMenuEvent(CCommandsHandlerForm& form, EEvent event, const std::wstring& caption,
                    const std::wstring& menuType, EFlavour flavour)
{
    const std::wstring identifier = MenuItemIdentifier(caption, flavour);
    // On the Mac the direct call always goes out; elsewhere only for the "function" type, and the
    // other types act on the movie below instead.
    const bool bDirectCall = flavour == EFlavour::Mac || menuType == L"function";
    // The event is dispatched in every case; the returned value reflects only these calls, not the
    // variable or label steps.
    const bool bDone = Raise(form, event, {kTrue}, {kTrue}, identifier, bDirectCall);
    if (!bDirectCall && menuType == L"variable") {
        form.setvariable(L"menu_" + identifier, kTrue);
    } else if (!bDirectCall && menuType == L"frame") {
        form.goToLabel(identifier);
    }
    return bDone;
}

} // namespace

bool RaiseFormResize(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                     int height)
{
    return RaiseSizeEvent(form, EEvent::FormResize, clientWidth, clientHeight, width, height);
}

bool RaiseFormMinimize(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                       int height)
{
    return RaiseSizeEvent(form, EEvent::FormMinimize, clientWidth, clientHeight, width, height);
}

bool RaiseFormMaximize(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                       int height)
{
    return RaiseSizeEvent(form, EEvent::FormMaximize, clientWidth, clientHeight, width, height);
}

bool RaiseFormRestore(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                      int height)
{
    return RaiseSizeEvent(form, EEvent::FormRestore, clientWidth, clientHeight, width, height);
}

bool RaiseWindowMinimized(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                          int height)
{
    bool bDone = RaiseFormMinimize(form, clientWidth, clientHeight, width, height);
    // The application event is raised only on the main form, and its call stands left of && so it
    // runs even after the form event failed.
    if (form.GetId() == kMainFormId) {
        bDone = RaiseAppMinimize(form) && bDone;
    }
    return bDone;
}

bool RaiseWindowRestored(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                         int height)
{
    bool bDone = RaiseFormRestore(form, clientWidth, clientHeight, width, height);
    if (form.GetId() == kMainFormId) {
        bDone = RaiseAppRestore(form) && bDone;
    }
    return bDone;
}

bool RaiseWindowMaximized(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                          int height, EFlavour flavour)
{
    bool bDone = RaiseFormMaximize(form, clientWidth, clientHeight, width, height);
    // Unlike minimise and restore, the application maximise event goes out only on the Mac.
    if (flavour == EFlavour::Mac && form.GetId() == kMainFormId) {
        bDone = RaiseAppMaximize(form) && bDone;
    }
    return bDone;
}

bool RaiseFormReposition(CCommandsHandlerForm& form, int x, int y)
{
    const std::vector<std::wstring> values = {form.GetName(), Decimal(x), Decimal(y)};
    return Raise(form, EEvent::FormReposition, values, values);
}

bool RaiseFormChangeFocus(CCommandsHandlerForm& form, bool bFocused)
{
    // The event carries only the focus flag while the handler also gets the form name: {name,
    // "true"} when focused.
    return Raise(form, EEvent::FormChangeFocus, {Flag(bFocused)}, {form.GetName(), Flag(bFocused)});
}

bool RaiseFormClose(CCommandsHandlerForm& form)
{
    return RaiseStatusEvent(form, EEvent::FormClose);
}

bool RaiseAppMinimize(CCommandsHandlerForm& mainForm)
{
    return RaiseStatusEvent(mainForm, EEvent::AppMinimize);
}

bool RaiseAppMaximize(CCommandsHandlerForm& mainForm)
{
    return RaiseStatusEvent(mainForm, EEvent::AppMaximize);
}

bool RaiseAppRestore(CCommandsHandlerForm& mainForm)
{
    return RaiseStatusEvent(mainForm, EEvent::AppRestore);
}

bool RaiseAppChangeFocus(CCommandsHandlerForm& mainForm, bool bActive)
{
    return Raise(mainForm, EEvent::AppChangeFocus, {Flag(bActive)}, {Flag(bActive)});
}

bool RaiseAppExit(CCommandsHandlerForm& mainForm)
{
    return RaiseStatusEvent(mainForm, EEvent::AppExit);
}

bool RaiseSplashClosed(CCommandsHandlerForm& mainForm)
{
    // The movie's handler takes no value; it receives one empty argument.
    return Raise(mainForm, EEvent::SplashClosed, {kTrue}, {std::wstring()});
}

bool RaiseEdgeHits(CCommandsHandlerForm& form, bool bLeft, bool bRight, bool bTop, bool bBottom)
{
    const std::pair<bool, EEvent> edges[] = {{bLeft, EEvent::LeftHit},
                                             {bRight, EEvent::RightHit},
                                             {bTop, EEvent::TopHit},
                                             {bBottom, EEvent::BottomHit}};
    // Starts true, so a call with no edge set touches no form and reports success.
    bool bDone = true;
    for (const auto& edge : edges) {
        if (edge.first) {
            // Raise stands left of && so every set edge is raised even after an earlier one
            // failed.
            bDone = Raise(form, edge.second, {kTrue}, {L"0", L"1"}) && bDone;
        }
    }
    return bDone;
}

bool RaiseMainMenuClick(CCommandsHandlerForm& form, const std::wstring& caption,
                        const std::wstring& menuType, EFlavour flavour)
{
    return RaiseMenuEvent(form, EEvent::MenuClick, caption, menuType, flavour);
}

bool RaiseContextMenuClick(CCommandsHandlerForm& form, const std::wstring& caption,
                           const std::wstring& appCtxMenuType, EFlavour flavour)
{
    return RaiseMenuEvent(form, EEvent::ContextMenuClick, caption, appCtxMenuType, flavour);
}

bool RaiseTrayMenuClick(CCommandsHandlerForm& form, const std::wstring& caption,
                        const std::wstring& trayMenuType, EFlavour flavour)
{
    return RaiseMenuEvent(form, EEvent::TrayMenuClick, caption, trayMenuType, flavour);
}

bool RaiseDragDrop(CCommandsHandlerForm& form, const std::vector<std::wstring>& paths)
{
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    // The direct call receives this unescaped text; only the event property gets the escaped array
    // string. {"C:\a", "C:\b"} joins to "C:\a|C:\b" and escapes to "C:\\a|C:\\b".
    const std::wstring joined = strings.Join(paths, kPathListSeparator);
    // The movie reads array strings with backslash escapes, so each backslash goes in doubled.
    std::wstring escaped = joined;
    strings.Replace(escaped, L"\\", L"\\\\");
    const std::wstring files =
        CCommandReturn::GetSingleton().kivArrayStr(escaped, kPathListSeparator);
    return Raise(form, EEvent::DragDrop, {files}, {joined});
}

bool RaiseTimer(CCommandsHandlerForm& form, int timerId, int count)
{
    // The timer id goes in as the suffix, so timer 3 firing after 7 earlier firings raises names
    // ending in "3" with property and argument "7".
    return Raise(form, EEvent::Timer, {Decimal(count)}, {Decimal(count)}, Decimal(timerId));
}

} // namespace kiv::events
