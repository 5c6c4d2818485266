// Every host event: its properties, its direct call, and the calls a movie really receives.
#include "commandshandler/BridgeTokens.h"
#include "commandshandler/DescriptionTokens.h"
#include "commandshandler/EventRaiser.h"
#include "commandshandler/EventString.h"
#include "commandshandler/EventTable.h"
#include "commandshandler/MenuIdentifier.h"
#include "refgen/CaptureForm.h"
#include "refgen/Markdown.h"
#include "refgen/PageCommon.h"
#include "refgen/Reference.h"

#include <functional>
#include <iterator>

namespace kiv::refgen {

namespace {

namespace events = kiv::events;
using events::EEvent;
using events::SEventEntry;

std::string Suffix(events::ENameSuffix suffix)
{
    switch (suffix) {
    case events::ENameSuffix::None:
        return "";
    case events::ENameSuffix::TimerId:
        return "{N}";
    case events::ENameSuffix::MenuItem:
        return "{ITEM}";
    }
    return "";
}

std::string EventName(const SEventEntry& event)
{
    return Utf8(event.name) + Suffix(event.suffix);
}

std::string DirectCall(const SEventEntry& event)
{
    std::string text = Utf8(event.directFunction) + Suffix(event.suffix) + "(";
    for (std::size_t i = 0; i < events::DirectArgumentCount(event); ++i) {
        text += (i > 0 ? ", " : "") + std::string(event.directArguments[i].name);
    }
    return text + ")";
}

std::vector<std::string> Received(const std::function<void(CCaptureForm&)>& raise)
{
    CCaptureForm form(0, L"main");
    raise(form);
    std::vector<std::string> lines;
    for (const std::wstring& line : form.Lines()) {
        lines.push_back(Utf8(line));
    }
    return lines;
}

// The event raised through the runtime's own function, on the main form named "main".
std::vector<std::string> Example(EEvent event)
{
    switch (event) {
    case EEvent::FormResize:
        return Received([](CCaptureForm& f) { events::RaiseFormResize(f, 640, 480, 656, 519); });
    case EEvent::FormMinimize:
        return Received([](CCaptureForm& f) { events::RaiseFormMinimize(f, 640, 480, 656, 519); });
    case EEvent::FormMaximize:
        return Received([](CCaptureForm& f) { events::RaiseFormMaximize(f, 640, 480, 656, 519); });
    case EEvent::FormRestore:
        return Received([](CCaptureForm& f) { events::RaiseFormRestore(f, 640, 480, 656, 519); });
    case EEvent::FormReposition:
        return Received([](CCaptureForm& f) { events::RaiseFormReposition(f, -8, 20); });
    case EEvent::FormChangeFocus:
        return Received([](CCaptureForm& f) { events::RaiseFormChangeFocus(f, false); });
    case EEvent::FormClose:
        return Received([](CCaptureForm& f) { events::RaiseFormClose(f); });
    case EEvent::AppExit:
        return Received([](CCaptureForm& f) { events::RaiseAppExit(f); });
    case EEvent::AppMinimize:
        return Received([](CCaptureForm& f) { events::RaiseAppMinimize(f); });
    case EEvent::AppMaximize:
        return Received([](CCaptureForm& f) { events::RaiseAppMaximize(f); });
    case EEvent::AppRestore:
        return Received([](CCaptureForm& f) { events::RaiseAppRestore(f); });
    case EEvent::AppChangeFocus:
        return Received([](CCaptureForm& f) { events::RaiseAppChangeFocus(f, true); });
    case EEvent::SplashClosed:
        return Received([](CCaptureForm& f) { events::RaiseSplashClosed(f); });
    case EEvent::LeftHit:
        return Received(
            [](CCaptureForm& f) { events::RaiseEdgeHits(f, true, false, false, false); });
    case EEvent::RightHit:
        return Received(
            [](CCaptureForm& f) { events::RaiseEdgeHits(f, false, true, false, false); });
    case EEvent::TopHit:
        return Received(
            [](CCaptureForm& f) { events::RaiseEdgeHits(f, false, false, true, false); });
    case EEvent::BottomHit:
        return Received(
            [](CCaptureForm& f) { events::RaiseEdgeHits(f, false, false, false, true); });
    case EEvent::DragDrop:
        return Received([](CCaptureForm& f) {
            events::RaiseDragDrop(f, {L"C:\\My Files\\one.txt", L"D:\\two.swf"});
        });
    case EEvent::Timer:
        return Received([](CCaptureForm& f) { events::RaiseTimer(f, 3, 0); });
    case EEvent::MenuClick:
        return Received([](CCaptureForm& f) {
            events::RaiseMainMenuClick(f, L"&Open recent", L"function", EFlavour::Windows);
        });
    case EEvent::ContextMenuClick:
        return Received([](CCaptureForm& f) {
            events::RaiseContextMenuClick(f, L"&Open recent", L"function", EFlavour::Windows);
        });
    case EEvent::TrayMenuClick:
        return Received([](CCaptureForm& f) {
            events::RaiseTrayMenuClick(f, L"&Open recent", L"function", EFlavour::Windows);
        });
    }
    return {};
}

std::string ExampleNote(EEvent event)
{
    switch (event) {
    case EEvent::FormResize:
    case EEvent::FormMinimize:
    case EEvent::FormMaximize:
    case EEvent::FormRestore:
        return "a 640 × 480 movie area in a 656 × 519 window";
    case EEvent::FormReposition:
        return "the window moved to x -8, y 20";
    case EEvent::FormChangeFocus:
        return "the form lost the focus";
    case EEvent::AppChangeFocus:
        return "the application was activated";
    case EEvent::DragDrop:
        return "two files dropped";
    case EEvent::Timer:
        return "timer 3 expired for the first time";
    case EEvent::MenuClick:
    case EEvent::ContextMenuClick:
    case EEvent::TrayMenuClick:
        return "the item \"&Open recent\", Windows, menu type `function`";
    default:
        return "";
    }
}

std::string MenuTypes()
{
    std::string text = "#### Menu types\n\n";
    text += "What follows the event depends on the flavour and, on Windows, on the menu's type; "
            "the main menu's item \"&Open recent\" gives:\n\n";
    const struct
    {
        const char* label;
        EFlavour flavour;
        const wchar_t* menuType;
    } cases[] = {
        {"Windows, `function`", EFlavour::Windows, L"function"},
        {"Windows, `variable`", EFlavour::Windows, L"variable"},
        {"Windows, `frame`", EFlavour::Windows, L"frame"},
        {"Windows, any other type", EFlavour::Windows, L"normal"},
        {"Mac, any type", EFlavour::Mac, L"normal"},
    };
    for (const auto& c : cases) {
        text += std::string("- ") + c.label + ":\n\n";
        const std::vector<std::string> lines = Received([&c](CCaptureForm& f) {
            events::RaiseMainMenuClick(f, L"&Open recent", c.menuType, c.flavour);
        });
        std::string block = Block(lines);
        std::string indented;
        for (std::size_t start = 0; start < block.size();) {
            const std::size_t end = block.find('\n', start);
            indented += "  " + block.substr(start, end - start + 1);
            start = end + 1;
        }
        text += indented + "\n";
    }
    text += "The item's identifier comes from its caption: characters a script name cannot hold "
            "are dropped or become `_`.\n\n";
    CTable identifiers({"Caption", "Windows", "Mac"});
    for (const wchar_t* caption :
         {L"&Open recent", L"Save &As...", L"Zoom (200%)", L"\"Quoted\", too"}) {
        identifiers.Add({Code(std::wstring(caption)),
                         Code(events::MenuItemIdentifier(caption, EFlavour::Windows)),
                         Code(events::MenuItemIdentifier(caption, EFlavour::Mac))});
    }
    return text + identifiers.Render() + "\n";
}

std::string EventSection(const SEventEntry& event, EEvent id)
{
    std::string text = "### " + EventName(event) + "\n\n" + event.summary + "\n\n";
    text += std::string("Raised on ") +
            (event.target == events::ETarget::MainForm ? "the main form" : "the form concerned") +
            ", for the object " + Code(event.objectPath) + ". " +
            (event.order == events::ECallOrder::DirectFirst
                 ? "The direct call comes first, then the event."
                 : "The event comes first, then the direct call.") +
            "\n\n";
    CTable properties({"#", "Property", "Meaning"});
    for (std::size_t i = 0; i < events::PropertyCount(event); ++i) {
        properties.Add(
            {std::to_string(i + 1), Code(event.properties[i].name), event.properties[i].meaning});
    }
    text += "Event properties, in order:\n\n" + properties.Render() + "\n";
    text += "Direct call " + Code(DirectCall(event)) + ", " +
            (event.directStyle == events::EDirectStyle::Geometry
                 ? "its arguments joined with `,` and cut there again (a form name holding a "
                   "comma arrives in two pieces)"
                 : "each argument arriving whole") +
            ":\n\n";
    CTable arguments({"#", "Argument", "Meaning"});
    for (std::size_t i = 0; i < events::DirectArgumentCount(event); ++i) {
        arguments.Add({std::to_string(i + 1), Code(std::string(event.directArguments[i].name)),
                       event.directArguments[i].meaning});
    }
    text += arguments.Render() + "\n";
    const std::string note = ExampleNote(id);
    text += "What the movie receives" + (note.empty() ? std::string() : " (" + note + ")") +
            ":\n\n" + Block(Example(id)) + "\n";
    if (id == EEvent::MenuClick) {
        text += MenuTypes();
    }
    return text;
}

} // namespace

SPage EventsPage()
{
    namespace btokens = kiv::bridge::tokens;
    namespace dtokens = kiv::description::tokens;
    std::string text = "# Events\n\n" + Banner() + "\n";
    text += "The host tells a movie what happened with two calls of the movie's functions, each "
            "a [function-call string](wire-format.md#calls-from-the-host):\n\n";
    text += "- the **direct call** of the movie's own handler (" + Code("onFormResize") +
            " and so on), kept for movies written before the event objects;\n";
    text += "- the call of " + Code(btokens::kDispatchEventFunction) +
            " with the **event string**, which the bridge movie hands to the object the event "
            "belongs to.\n\n";
    text += "The event string has four fields separated by " + Code(dtokens::kEventFieldSeparator) +
            ": the event's name, the object's path below `kiv`, an instance id (empty for host "
            "events, which reach the object itself) and the property list: " +
            Code(std::wstring(L"name") + dtokens::kFieldSeparator + L"value") +
            " pairs joined with " + Code(dtokens::kPropertyEnd) + ". For example:\n\n";
    text +=
        Block(
            {Utf8(events::BuildEventString(L"Timer3", L"Application.Timer", {{L"count", L"0"}}))}) +
        "\n";
    text += "Values are text; `true` and `false` stand for the flags. Sizes are pixels on "
            "Windows and points on the Mac.\n\n";

    text += "## All events\n\n";
    CTable all({"Event", "Object", "Properties", "Direct call"});
    CAnchors anchors;
    anchors.Next("Events");
    anchors.Next("All events");
    std::vector<std::string> links;
    for (std::size_t i = 0; i < std::size(events::kEvents); ++i) {
        links.push_back(anchors.Next(EventName(events::kEvents[i])));
    }
    for (std::size_t i = 0; i < std::size(events::kEvents); ++i) {
        const SEventEntry& event = events::kEvents[i];
        std::string properties;
        for (std::size_t p = 0; p < events::PropertyCount(event); ++p) {
            properties += (p > 0 ? ", " : "") + Utf8(event.properties[p].name);
        }
        all.Add({"[" + EventName(event) + "](#" + links[i] + ")", Code(event.objectPath),
                 properties, Code(DirectCall(event))});
    }
    text += all.Render() + "\n";
    text += "## Each event\n\n";
    anchors.Next("Each event");
    for (std::size_t i = 0; i < std::size(events::kEvents); ++i) {
        text += EventSection(events::kEvents[i], static_cast<EEvent>(i));
    }
    return {"events.md", text};
}

} // namespace kiv::refgen
