#include "commandshandler/EventRaiser.h"

#include "commandshandler/BridgeTokens.h"
#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/DescriptionTokens.h"
#include "commandshandler/DirectCallArguments.h"
#include "commandshandler/EventString.h"
#include "commandshandler/MenuIdentifier.h"
#include "commandsplugin/CommandReturn.h"
#include "system/SysStringHelper.h"

#include <optional>

namespace kiv::events {

namespace {

constexpr int kMainFormId = 0;
constexpr wchar_t kApplication[] = L"Application";
constexpr wchar_t kTrue[] = L"true";
constexpr wchar_t kFalse[] = L"false";
constexpr wchar_t kGeometrySeparator[] = L",";
constexpr wchar_t kPathListSeparator[] = L"|";

std::wstring Decimal(int value)
{
    return CSysStringHelper::GetSingleton().FromInt(value);
}

const wchar_t* Flag(bool b)
{
    return b ? kTrue : kFalse;
}

bool DirectCall(CCommandsHandlerForm& form, const std::wstring& function,
                const std::vector<std::wstring>& arguments)
{
    const std::optional<SDirectCallArguments> joined = JoinDirectCallArguments(arguments);
    return joined && form.RaiseEvent(function, joined->strText, joined->strSeparator);
}

bool GeometryCall(CCommandsHandlerForm& form, const std::wstring& function,
                  const std::vector<std::wstring>& arguments)
{
    return form.RaiseEvent(function,
                           CSysStringHelper::GetSingleton().Join(arguments, kGeometrySeparator),
                           kGeometrySeparator);
}

bool Dispatch(CCommandsHandlerForm& form, const std::wstring& eventName,
              const std::wstring& objectPath, const std::vector<EventProperty>& properties)
{
    return form.RaiseEvent(bridge::tokens::kDispatchEventFunction,
                           BuildEventString(eventName, objectPath, properties),
                           description::tokens::kEventFieldSeparator);
}

// Direct call with the single argument "true", then the event with status "true".
bool RaiseStatusEvent(CCommandsHandlerForm& form, const std::wstring& eventName)
{
    const bool bDirect = DirectCall(form, L"on" + eventName, {kTrue});
    const bool bDispatched = Dispatch(form, eventName, kApplication, {{L"status", kTrue}});
    return bDirect && bDispatched;
}

bool RaiseSizeEvent(CCommandsHandlerForm& form, const std::wstring& eventName, int clientWidth,
                    int clientHeight, int width, int height)
{
    const std::vector<EventProperty> properties = {
        {L"formname", form.GetName()},
        {L"clientWidth", Decimal(clientWidth)},
        {L"clientHeight", Decimal(clientHeight)},
        {L"width", Decimal(width)},
        {L"height", Decimal(height)},
    };
    std::vector<std::wstring> arguments;
    for (const EventProperty& property : properties) {
        arguments.push_back(property.second);
    }
    const bool bDirect = GeometryCall(form, L"on" + eventName, arguments);
    const bool bDispatched = Dispatch(form, eventName, kApplication, properties);
    return bDirect && bDispatched;
}

bool RaiseMenuEvent(CCommandsHandlerForm& form, const std::wstring& kind,
                    const std::wstring& objectPath, const std::wstring& caption,
                    const std::wstring& menuType, EFlavour flavour)
{
    const std::wstring identifier = MenuItemIdentifier(caption, flavour);
    const std::wstring eventName = kind + L"Click_" + identifier;
    bool bDone = Dispatch(form, eventName, objectPath, {{L"status", kTrue}});
    if (flavour == EFlavour::Mac || menuType == L"function") {
        bDone = DirectCall(form, L"on" + eventName, {kTrue}) && bDone;
    } else if (menuType == L"variable") {
        form.setvariable(L"menu_" + identifier, kTrue);
    } else if (menuType == L"frame") {
        form.goToLabel(identifier);
    }
    return bDone;
}

} // namespace

bool RaiseFormResize(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                     int height)
{
    return RaiseSizeEvent(form, L"FormResize", clientWidth, clientHeight, width, height);
}

bool RaiseFormMinimize(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                       int height)
{
    return RaiseSizeEvent(form, L"FormMinimize", clientWidth, clientHeight, width, height);
}

bool RaiseFormMaximize(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                       int height)
{
    return RaiseSizeEvent(form, L"FormMaximize", clientWidth, clientHeight, width, height);
}

bool RaiseFormRestore(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                      int height)
{
    return RaiseSizeEvent(form, L"FormRestore", clientWidth, clientHeight, width, height);
}

bool RaiseWindowMinimized(CCommandsHandlerForm& form, int clientWidth, int clientHeight, int width,
                          int height)
{
    bool bDone = RaiseFormMinimize(form, clientWidth, clientHeight, width, height);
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
    if (flavour == EFlavour::Mac && form.GetId() == kMainFormId) {
        bDone = RaiseAppMaximize(form) && bDone;
    }
    return bDone;
}

bool RaiseFormReposition(CCommandsHandlerForm& form, int x, int y)
{
    const std::vector<EventProperty> properties = {
        {L"formname", form.GetName()}, {L"x", Decimal(x)}, {L"y", Decimal(y)}};
    const bool bDirect =
        GeometryCall(form, L"onFormReposition", {form.GetName(), Decimal(x), Decimal(y)});
    const bool bDispatched = Dispatch(form, L"FormReposition", kApplication, properties);
    return bDirect && bDispatched;
}

bool RaiseFormChangeFocus(CCommandsHandlerForm& form, bool bFocused)
{
    const bool bDirect = DirectCall(form, L"onFormChangeFocus", {form.GetName(), Flag(bFocused)});
    const bool bDispatched =
        Dispatch(form, L"FormChangeFocus", kApplication, {{L"status", Flag(bFocused)}});
    return bDirect && bDispatched;
}

bool RaiseFormClose(CCommandsHandlerForm& form)
{
    return RaiseStatusEvent(form, L"FormClose");
}

bool RaiseAppMinimize(CCommandsHandlerForm& mainForm)
{
    return RaiseStatusEvent(mainForm, L"AppMinimize");
}

bool RaiseAppMaximize(CCommandsHandlerForm& mainForm)
{
    return RaiseStatusEvent(mainForm, L"AppMaximize");
}

bool RaiseAppRestore(CCommandsHandlerForm& mainForm)
{
    return RaiseStatusEvent(mainForm, L"AppRestore");
}

bool RaiseAppChangeFocus(CCommandsHandlerForm& mainForm, bool bActive)
{
    const bool bDirect = DirectCall(mainForm, L"onAppChangeFocus", {Flag(bActive)});
    const bool bDispatched =
        Dispatch(mainForm, L"AppChangeFocus", kApplication, {{L"status", Flag(bActive)}});
    return bDirect && bDispatched;
}

bool RaiseAppExit(CCommandsHandlerForm& mainForm)
{
    return RaiseStatusEvent(mainForm, L"AppExit");
}

bool RaiseSplashClosed(CCommandsHandlerForm& mainForm)
{
    // The movie's handler takes no value; it receives one empty argument.
    const bool bDirect = DirectCall(mainForm, L"onSplashClosed", {std::wstring()});
    const bool bDispatched =
        Dispatch(mainForm, L"SplashClosed", kApplication, {{L"status", kTrue}});
    return bDirect && bDispatched;
}

bool RaiseEdgeHits(CCommandsHandlerForm& form, bool bLeft, bool bRight, bool bTop, bool bBottom)
{
    const std::pair<bool, const wchar_t*> edges[] = {
        {bLeft, L"LeftHit"}, {bRight, L"RightHit"}, {bTop, L"TopHit"}, {bBottom, L"BottomHit"}};
    bool bDone = true;
    for (const auto& edge : edges) {
        if (!edge.first) {
            continue;
        }
        const std::wstring eventName = edge.second;
        bDone = DirectCall(form, L"on" + eventName, {L"0", L"1"}) && bDone;
        bDone = Dispatch(form, eventName, kApplication, {{L"status", kTrue}}) && bDone;
    }
    return bDone;
}

bool RaiseMainMenuClick(CCommandsHandlerForm& form, const std::wstring& caption,
                        const std::wstring& menuType, EFlavour flavour)
{
    return RaiseMenuEvent(form, L"Menu", L"Menu.Main", caption, menuType, flavour);
}

bool RaiseContextMenuClick(CCommandsHandlerForm& form, const std::wstring& caption,
                           const std::wstring& appCtxMenuType, EFlavour flavour)
{
    return RaiseMenuEvent(form, L"ContextMenu", L"Menu.Context", caption, appCtxMenuType, flavour);
}

bool RaiseTrayMenuClick(CCommandsHandlerForm& form, const std::wstring& caption,
                        const std::wstring& trayMenuType, EFlavour flavour)
{
    return RaiseMenuEvent(form, L"TrayMenu", L"Menu.Tray", caption, trayMenuType, flavour);
}

bool RaiseDragDrop(CCommandsHandlerForm& form, const std::vector<std::wstring>& paths)
{
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    const std::wstring joined = strings.Join(paths, kPathListSeparator);
    const bool bDirect = DirectCall(form, L"onDragDrop", {joined});
    // The movie reads array strings with backslash escapes, so each backslash goes in doubled.
    std::wstring escaped = joined;
    strings.Replace(escaped, L"\\", L"\\\\");
    const std::wstring files =
        CCommandReturn::GetSingleton().kivArrayStr(escaped, kPathListSeparator);
    const bool bDispatched = Dispatch(form, L"DragDrop", kApplication, {{L"files", files}});
    return bDirect && bDispatched;
}

bool RaiseTimer(CCommandsHandlerForm& form, int timerId, int count)
{
    const std::wstring id = Decimal(timerId);
    const bool bDirect = DirectCall(form, L"onAppTimer" + id, {Decimal(count)});
    const bool bDispatched =
        Dispatch(form, L"Timer" + id, L"Application.Timer", {{L"count", Decimal(count)}});
    return bDirect && bDispatched;
}

} // namespace kiv::events
