// How a call travels between movie and host, worked through the bridge's own functions. Every
// example call is decoded again by the runtime and must come out as the arguments it was made
// from, or the page is not written.
#include "commandshandler/BridgeCall.h"
#include "commandshandler/BridgeTokens.h"
#include "commandshandler/CommandsHandler.h"
#include "commandshandler/FunctionCallString.h"
#include "commandshandler/ParameterCollector.h"
#include "commandshandler/ProbeAnswer.h"
#include "commandshandler/ReservedCalls.h"
#include "commandshandler/ResultEncoder.h"
#include "commandshandler/ScriptCallConverter.h"
#include "commandsplugin/CommandsPlugin.h"
#include "refgen/CaptureForm.h"
#include "refgen/Markdown.h"
#include "refgen/PageCommon.h"
#include "refgen/Reference.h"
#include "system/RecordingMessageBoxPresenter.h"
#include "system/System.h"

#include <stdexcept>

namespace kiv::refgen {

namespace {

namespace tokens = kiv::bridge::tokens;
using Arguments = std::vector<std::wstring>;

// This is the same search-and-replace as the Markdown helper, for wide text. The search resumes
// after the inserted text, so a replacement containing the searched text is not rewritten again.
std::wstring Replaced(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    for (std::size_t at = text.find(from); at != std::wstring::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// One argument as the bridge movie escapes it.
std::wstring MovieEscaped(const std::wstring& argument)
{
    // Commas are escaped first, then double quotes, then ampersands. Because ampersands go last,
    // any ampersand written by the first two escapes is rewritten as well.
    return Replaced(
        Replaced(Replaced(argument, L",", tokens::kCommaEscape), L"\"", tokens::kQuoteEscape), L"&",
        tokens::kAmpersandEscape);
}

// The parameter text: the marker, then each escaped argument in quotes (the Mac script form
// carries the quotes escaped for its string literal).
std::wstring ParameterText(const Arguments& arguments, const std::wstring& quote)
{
    // A call with no arguments gets no parameter text at all, not even the marker.
    if (arguments.empty()) {
        return std::wstring();
    }
    // With the quote "\"" and the arguments a and b, this gives the marker followed by "a","b".
    // The Mac caller passes a backslash and quote instead, so the quotes survive inside a script
    // string literal.
    std::wstring text = tokens::kParameterMarker;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        text += i > 0 ? L"," : L"";
        text += quote;
        text += MovieEscaped(arguments[i]);
        text += quote;
    }
    return text;
}

std::wstring XmlEscaped(const std::wstring& text)
{
    // Ampersands are replaced first, so the ampersands written by the later replacements stay as
    // they are. The first step uses a literal "&amp;"; the others use the bridge's tokens.
    std::wstring escaped = Replaced(text, L"&", L"&amp;");
    escaped = Replaced(escaped, L"<", tokens::kXmlLessThan);
    escaped = Replaced(escaped, L">", tokens::kXmlGreaterThan);
    escaped = Replaced(escaped, L"\"", tokens::kXmlQuote);
    return Replaced(escaped, L"'", tokens::kXmlApostrophe);
}

std::wstring PlayerRequest(const std::wstring& function, const std::wstring& formId,
                           const Arguments& arguments)
{
    // The request holds the function name and the form id in a string element. Only when there are
    // arguments does it add a second string element with the XML-escaped parameter text.
    std::wstring request = tokens::kInvokeStart + function + tokens::kInvokeReturnTypeXml +
                           kiv::bridge::WrapInStringElement(formId);
    const std::wstring parameters = ParameterText(arguments, L"\"");
    if (!parameters.empty()) {
        request += kiv::bridge::WrapInStringElement(XmlEscaped(parameters));
    }
    return request + tokens::kInvokeEnd;
}

std::wstring PluginScript(const std::wstring& call)
{
    // Wraps the call the way the Mac plug-in's script carries it: the call's XML result, or
    // "<undefined/>" when the call throws.
    return L"try { __flash__toXML(" + call + L") ; } catch (e) { \"<undefined/>\"; }";
}

std::wstring ScriptCall(const std::wstring& function, const std::wstring& formId,
                        const std::wstring& parameterText)
{
    // The form id and the parameter text are each passed as a double-quoted string argument, so
    // the parameter text must already be escaped for that literal.
    return function + L"(\"" + formId + L"\",\"" + parameterText + L"\")";
}

// The request as the dispatcher reads it; refuses to document a call that would not arrive.
void Expect(const std::wstring& request, const std::wstring& function, const Arguments& arguments,
            bool macArgumentStep)
{
    // macArgumentStep selects the Mac decoding of the parameter text. A mismatch in the name or
    // the arguments throws std::runtime_error, which leaves the page function with no result.
    const kiv::bridge::BridgeCall call = kiv::bridge::CutBridgeCall(request);
    if (call.functionName != function ||
        kiv::bridge::CollectDecodedParameters(call.parameterText, macArgumentStep) != arguments) {
        throw std::runtime_error("example call does not decode to its arguments: " + Utf8(request));
    }
}

std::string ArgumentList(const Arguments& arguments)
{
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Each argument becomes its own code span, so an empty argument shows as "(empty)".
        text += (i > 0 ? ", " : "") + Code(arguments[i]);
    }
    return text;
}

std::string MovieCalls()
{
    const std::wstring function = L"kiv.Application.setEnvVar";
    // The second and third arguments hold a comma, double quotes, an ampersand, angle brackets and
    // an apostrophe, so the example goes through every movie escape and every XML escape.
    const Arguments arguments = {L"GREETING", L"Hello, \"world\" & <all>", L"it's"};
    std::string text = "## A call from the movie\n\n";
    text += "The bridge movie turns a call such as " +
            Code("kiv.Application.setEnvVar(\"GREETING\", ...)") +
            " into a request with three texts: the function's full name, the calling form's id "
            "as six digits, and the parameter text. The host finds the module by the name up to "
            "the last dot and the command by the rest.\n\n";
    text += "### The parameter text\n\n";
    text += Code(tokens::kParameterMarker) +
            ", then every argument in double quotes, separated by `,`. A call without arguments "
            "has no parameter text. Inside an argument the bridge movie writes\n\n";
    CTable escapes({"Character", "Written as", "Also read as"});
    // The short forms sit in the last column; the ampersand has no short form.
    escapes.Add({"`,`", Code(tokens::kCommaEscape), Code(tokens::kCommaEscapeShort)});
    escapes.Add({"`\"`", Code(tokens::kQuoteEscape), Code(tokens::kQuoteEscapeShort)});
    escapes.Add({"`&`", Code(tokens::kAmpersandEscape), ""});
    text += escapes.Render() + "\n";
    text += "and the host also reads " + Code(tokens::kQuotedCEscape) + " as " + Code("\"c\"") +
            " and " + Code(tokens::kQuotedCommaEscape) + " as " + Code("\",\"") +
            " (before the single escapes).\n\n";

    text += "### Windows: the player's request\n\n";
    // Form 0 is written as six digits, "000000". Windows requests are checked without the Mac
    // argument step.
    const std::wstring request = PlayerRequest(function, L"000000", arguments);
    Expect(request, function, arguments, false);
    text += "The Flash player sends the call as an XML invoke request, escaping the parameter "
            "text once more for XML. The movie of form 0 calling with the arguments " +
            ArgumentList(arguments) + " sends\n\n" + Block({Utf8(request)}) + "\n";

    text += "### Mac: the plug-in's script\n\n";
    // The same arguments are written with backslash-escaped quotes and wrapped as the plug-in's
    // script. It is the host's conversion of this script that is checked against the arguments.
    const std::wstring script =
        PluginScript(ScriptCall(function, L"000000", ParameterText(arguments, L"\\\"")));
    const std::wstring converted = kiv::bridge::ConvertScriptCall(script);
    Expect(converted, function, arguments, true);
    text += "The Mac plug-in hands the call over as a script; its quotes inside the parameter "
            "text are escaped for the script's string literal. The same call:\n\n" +
            Block({Utf8(script)}) + "\nThe host rewrites it into the request form:\n\n" +
            Block({Utf8(converted)}) + "\n";
    // Bare arguments joined with the script separator, without quotes, must still decode to a and
    // b.
    const Arguments early = {L"a", L"b"};
    const std::wstring earlyScript = PluginScript(ScriptCall(
        L"kiv.Application.say", L"000001",
        std::wstring(tokens::kParameterMarker) + L"a" + tokens::kScriptArgumentSeparator + L"b"));
    Expect(kiv::bridge::ConvertScriptCall(earlyScript), L"kiv.Application.say", early, true);
    // The page shows the inner call without the plug-in wrapper; the wrapped script was the one
    // checked above.
    text += "Until the probe has passed, a movie may still separate bare arguments with " +
            Code(tokens::kScriptArgumentSeparator) + ": " +
            Code(ScriptCall(L"kiv.Application.say", L"000001",
                            std::wstring(tokens::kParameterMarker) + L"a" +
                                tokens::kScriptArgumentSeparator + L"b")) +
            " arrives as " + ArgumentList(early) + ".\n\n";
    text += "Line breaks cannot stand in a script literal, so the bridge movie writes them as:\n\n";
    CTable breaks({"Written as", "Arrives as"});
    // Each entry pairs an escape token with the text it must decode to and the words the table
    // shows for it.
    const struct
    {
        const wchar_t* escape;
        const wchar_t* arrives;
        const char* label;
    } lineBreaks[] = {
        {tokens::kEscapedLineFeed, L"\n", "a line feed"},
        {tokens::kEscapedCarriageReturn, L"\r", "a carriage return"},
        {tokens::kEscapedBackslashN, L"\\n", "`\\n` (backslash, n)"},
        {tokens::kEscapedBackslashR, L"\\r", "`\\r` (backslash, r)"},
    };
    for (const auto& lineBreak : lineBreaks) {
        // Each escape is checked between "one" and "two". The table shows the label rather than
        // the decoded text, which is a control character or a backslash pair.
        const Arguments expected = {std::wstring(L"one") + lineBreak.arrives + L"two"};
        Expect(kiv::bridge::ConvertScriptCall(PluginScript(ScriptCall(
                   L"kiv.Application.say", L"000000",
                   std::wstring(tokens::kParameterMarker) + L"one" + lineBreak.escape + L"two"))),
               L"kiv.Application.say", expected, true);
        breaks.Add({Code(lineBreak.escape), lineBreak.label});
    }
    text += breaks.Render() + "\n";
    return text;
}

std::string Answers()
{
    std::string text = "## The answer\n\n";
    // Wrapping "…" shows the shape of the string element without a real answer inside.
    text += "The host answers every call with one string element, " +
            Code(Utf8(kiv::bridge::WrapInStringElement(L"…"))) +
            ", holding the command's answer (a [value](values.md)) encoded for XML: every `&` "
            "becomes " +
            Code(tokens::kXmlAmpersand) +
            " (so text that looks like an entity reaches the movie as that text), a double "
            "quote at either end becomes " +
            Code(tokens::kXmlQuote) + ", double quotes inside an answer that is no array become " +
            Code(tokens::kQuoteEscapeShort) + ", and `<`, `>` and `\"` become " +
            Code(tokens::kXmlLessThan) + ", " + Code(tokens::kXmlGreaterThan) + " and " +
            Code(tokens::kXmlQuote) +
            ". Until the form has called `kiv.flash9ready`, every backslash is doubled as well: "
            "the older bridge movie reads the answer through a string literal, which halves them "
            "again. The Mac plug-in gets the same element as UTF-8.\n\n";
    CTable examples({"Command's answer", "Flash 9 and later", "Older movies"});
    // The six answers cover backslashes, inner quotes, entity-like text, an array, a bare boolean
    // and the empty answer. Each is encoded twice: false gives the Flash 9 form and true the older
    // one.
    for (const wchar_t* answer : {L"\"C:\\temp\\a.txt\"", L"\"say \"hi\"\"", L"\"a &lt; b & c\"",
                                  L"[\"a\",\"b\"]", L"true", L""}) {
        examples.Add(
            {Code(std::wstring(answer)),
             Code(kiv::bridge::WrapInStringElement(kiv::bridge::EncodeResult(answer, false))),
             Code(kiv::bridge::WrapInStringElement(kiv::bridge::EncodeResult(answer, true)))});
    }
    text += examples.Render() + "\n";
    return text;
}

// A module with no commands, so the page can show a call to a known module with an unknown
// command.
class CEmptyModule : public CCommandsPlugin
{
public:
    explicit CEmptyModule(const std::wstring& name) : CCommandsPlugin(L"", L"", name, true) {}
    bool Initialise() override { return true; }
};

std::string WrongCalls()
{
    // The recording presenter is installed before any call, so warning boxes are captured as text
    // instead of being shown.
    CRecordingMessageBoxPresenter boxes;
    CSystem::SetMessageBoxPresenter(&boxes);
    CCommandsHandler handler;
    // Form 0 is registered so that the form id "000000" names an open form and the calls reach the
    // module lookup.
    CCaptureForm form(0, L"main");
    handler.Add_Form(0, &form);
    CEmptyModule module(L"kiv.Application");
    handler.AddPluginLookup(module.GetModuleName(), &module);
    std::vector<std::string> lines;
    // The first name has no such module; the second names a command that the empty module lacks.
    for (const wchar_t* function : {L"kiv.Nothing.here", L"kiv.Application.nothingHere"}) {
        const std::wstring answer = handler.OnExecuteCommand(function, L"000000", L"");
        // Each box recorded during this call becomes one line together with the call's answer.
        // Clearing the boxes afterwards keeps them from being credited to the next call.
        for (const SRecordedMessageBox& box : boxes.GetRecorded()) {
            lines.push_back(Code(function) + ": a box titled " + Code(box.strCaption) + " says " +
                            Code(box.strMessage) + "; the answer is " + Code(answer) + ".");
        }
        boxes.Clear();
    }
    handler.Release();
    // The presenter is detached before boxes goes out of scope, so the global setting does not
    // point at a destroyed object.
    CSystem::SetMessageBoxPresenter(nullptr);

    std::string text = "### Calls that go wrong\n\n";
    text += "A module or command the host does not have shows a warning box and answers empty:\n\n";
    for (const std::string& line : lines) {
        text += "- " + line + "\n";
    }
    text += "\nA call whose form id names no open form runs no command and answers empty. Names "
            "are exact: case counts.\n\n";
    return text;
}

std::string Probe()
{
    std::string text = "## The probe\n\n";
    // FormatProbeCount of 0, 1 and 2 shows the first three Windows answers.
    text += "Before anything else the bridge movie calls " + Code(tokens::kProbeFunction) +
            " without arguments to learn whether it can call the host and get an answer at "
            "once. Windows answers " +
            Code(kiv::bridge::FormatProbeCount(0)) + ", " + Code(kiv::bridge::FormatProbeCount(1)) +
            ", " + Code(kiv::bridge::FormatProbeCount(2)) +
            " and so on: one count for the whole process, six digits at least. The Mac answers " +
            Code(kiv::bridge::AnswerProbe(EFlavour::Mac)) + ". On the Mac the probe's script " +
            "carries no form id:\n\n";
    // On the Mac the probe passes "null" where a form id would stand, and the conversion must
    // yield the probe's name with no arguments.
    const std::wstring script = PluginScript(std::wstring(tokens::kProbeFunction) + L"(\"null\")");
    const std::wstring converted = kiv::bridge::ConvertScriptCall(script);
    Expect(converted, tokens::kProbeFunction, {}, true);
    // The script and its converted request share one block, one line each.
    text += Block({Utf8(script), Utf8(converted)}) + "\n";
    return text;
}

std::string ReservedCalls()
{
    std::string text = "## Reserved calls\n\n";
    text += "These names reach no module; the host answers them itself, from any form.\n\n";
    CTable calls({"Call", "Answer", "Purpose"});
    for (const kiv::bridge::SReservedCall& reserved : kiv::bridge::kReservedCalls) {
        std::string answer;
        // Probe, Initialise and InitForms link to where their answers are described. InitPpsv and
        // Flash9Ready show their fixed answer, and a null fixed answer shows as "(empty)".
        switch (reserved.call) {
        case kiv::bridge::EReservedCall::Probe:
            answer = "see [the probe](#the-probe)";
            break;
        case kiv::bridge::EReservedCall::Initialise:
            answer = "the [module description](description.md)";
            break;
        case kiv::bridge::EReservedCall::InitForms:
            answer = "the [form list](description.md#the-form-list)";
            break;
        case kiv::bridge::EReservedCall::InitPpsv:
        case kiv::bridge::EReservedCall::Flash9Ready:
            answer =
                Code(std::wstring(reserved.fixedAnswer != nullptr ? reserved.fixedAnswer : L""));
            break;
        }
        calls.Add({Code(reserved.name), answer, reserved.purpose});
    }
    return text + calls.Render() + "\n";
}

std::string HostCalls()
{
    std::string text = "## Calls from the host\n\n";
    // Timer 3's direct call is the example for all three host-call forms below.
    const std::wstring call = kiv::bridge::BuildFunctionCallString(L"onAppTimer3", L"0", L",");
    text += "Every event and every function call the host makes on a movie is one "
            "function-call string: the function's name and each argument, joined with " +
            Code(tokens::kFieldSeparator) +
            " (a call without arguments still has one empty "
            "field). Timer 3's direct call:\n\n" +
            Block({Utf8(call)}) + "\n";
    text += "On Windows a Flash 9 (or later) movie that called `kiv.flash9ready` gets its "
            "direct calls as an invoke request of its callback " +
            Code(tokens::kEventCallbackFunction) + ":\n\n" +
            Block({Utf8(kiv::bridge::BuildEventCallbackInvoke(call))}) + "\nCalls of " +
            Code(tokens::kDispatchEventFunction) +
            " and every call to an older movie go to the movie's bridge directly.\n\n";
    text += "### Calls the movie collects\n\n";
    // Two strings are queued, the timer call and an event dispatch, so the separator shows between
    // them.
    const std::wstring queued = kiv::bridge::JoinQueuedCalls(
        {call,
         kiv::bridge::BuildFunctionCallString(tokens::kDispatchEventFunction,
                                              L"Timer3{}Application.Timer{}{}count<{z}>0", L"{}")});
    text += "On the Mac the host queues the function-call strings for each form, and the "
            "movie fetches them with "
            "[`kiv.Application.collectEvents`](kiv.Application.md#collectevents)"
            ", which answers the waiting strings joined with " +
            Code(tokens::kQueuedCallSeparator) + " (empty when none wait):\n\n" +
            Block({Utf8(queued)}) + "\n";
    const std::string socket = kiv::bridge::BuildSocketMessage(call);
    // The message's last byte, its terminating zero, is cut off and described in words, since it
    // cannot be shown in the block.
    text += "A Flash 8 movie's loader on the Mac takes a call over its socket as one UTF-8 "
            "message ending in a zero byte:\n\n" +
            Block({socket.substr(0, socket.size() - 1) + "   (then one zero byte)"}) + "\n";
    return text;
}

} // namespace

SPage WireFormatPage()
{
    std::string text = "# How a movie calls the host\n\n" + Banner() + "\n";
    text += "Calls go both ways as text. This page shows each form with examples the runtime's "
            "own functions produced; see [values](values.md) for what answers mean and "
            "[events](events.md) for what the host sends unasked.\n\n";
    // The sections are written in this fixed order. Their headings produce the anchors that other
    // pages link to, such as #the-answer and #the-probe.
    text += MovieCalls();
    text += Answers();
    text += WrongCalls();
    text += Probe();
    text += ReservedCalls();
    text += HostCalls();
    return {"wire-format.md", text};
}

} // namespace kiv::refgen
