// The value grammar of answers, shown through the runtime's encoders and the decoder that models
// the bridge movie's side.
#include "commandshandler/MovieValue.h"
#include "commandshandler/ResultEncoder.h"
#include "commandsplugin/CommandReturn.h"
#include "refgen/Markdown.h"
#include "refgen/PageCommon.h"
#include "refgen/Reference.h"

namespace kiv::refgen {

namespace {

using kiv::bridge::MovieValue;

// Gives the lower-case kind names for the table's last column; a value outside the enumeration
// gives the empty string.
std::string KindName(MovieValue::Kind kind)
{
    switch (kind) {
    case MovieValue::Kind::Undefined:
        return "undefined";
    case MovieValue::Kind::Null:
        return "null";
    case MovieValue::Kind::Boolean:
        return "boolean";
    case MovieValue::Kind::Number:
        return "number";
    case MovieValue::Kind::String:
        return "string";
    case MovieValue::Kind::Date:
        return "date";
    case MovieValue::Kind::Xml:
        return "XML";
    case MovieValue::Kind::Array:
        return "array";
    case MovieValue::Kind::Object:
        return "object";
    }
    return "";
}

std::wstring Quoted(const std::wstring& text)
{
    // Backslashes and double quotes get a backslash and line feeds become "\n"; all other
    // characters pass unchanged, so say "hi" becomes "say \"hi\"".
    std::wstring quoted = L"\"";
    for (const wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            quoted += L'\\';
        }
        quoted += c == L'\n' ? std::wstring(L"\\n") : std::wstring(1, c);
    }
    return quoted + L"\"";
}

// The value written the way a script would write it.
std::wstring Shown(const MovieValue& value)
{
    switch (value.kind) {
    case MovieValue::Kind::Undefined:
        return L"undefined";
    case MovieValue::Kind::Null:
        return L"null";
    case MovieValue::Kind::Boolean:
    case MovieValue::Kind::Number:
        // Booleans and numbers show their stored text as it is.
        return value.text;
    case MovieValue::Kind::String:
        return Quoted(value.text);
    case MovieValue::Kind::Date:
        // A date's stored text goes inside new Date(…).
        return L"new Date(" + value.text + L")";
    case MovieValue::Kind::Xml:
        return value.text;
    case MovieValue::Kind::Array: {
        std::wstring text = L"[";
        for (std::size_t i = 0; i < value.elements.size(); ++i) {
            // Arrays and objects recurse into their elements. Object keys are written without
            // quotes, and keys must have at least as many entries as elements.
            text += (i > 0 ? L", " : L"") + Shown(value.elements[i]);
        }
        return text + L"]";
    }
    case MovieValue::Kind::Object: {
        std::wstring text = L"{";
        for (std::size_t i = 0; i < value.elements.size(); ++i) {
            text += (i > 0 ? L", " : L"") + value.keys[i] + L": " + Shown(value.elements[i]);
        }
        return text + L"}";
    }
    }
    return L"";
}

struct SExample
{
    // How the answer was made, already in Markdown (a code span or plain words).
    std::string built;
    // The command's answer text, before the host encodes it.
    std::wstring answer;
};

// A string answer the way commands build it: kivString's text in double quotes.
std::wstring StringAnswer(const std::wstring& text)
{
    return L"\"" + CCommandReturn::GetSingleton().kivString(text) + L"\"";
}

std::string Section(const std::string& title, const std::string& prose,
                    const std::vector<SExample>& examples)
{
    std::string text = "## " + title + "\n\n" + prose + "\n\n";
    // With no examples, only the heading and the prose are written, as for the bare-text section.
    if (examples.empty()) {
        return text;
    }
    CTable table({"Built with", "Answer", "On the wire (older movies)", "The movie receives"});
    for (const SExample& example : examples) {
        // Each example makes the full trip. It is encoded as for an older movie (the true
        // argument, matching the "older movies" column header), then decoded the way the bridge
        // movie would decode it. The last column therefore shows what the runtime's own decoder
        // makes of the answer.
        const std::wstring wire = kiv::bridge::EncodeResult(example.answer, true);
        const MovieValue value = kiv::bridge::ReceiveResult(wire);
        // Undefined and null are shown as the bare word. Every other kind gets its kind name
        // before the value, as in string "hello".
        const bool bWord =
            value.kind == MovieValue::Kind::Undefined || value.kind == MovieValue::Kind::Null;
        table.Add({example.built, Code(example.answer), Code(wire),
                   bWord ? Code(Shown(value)) : KindName(value.kind) + " " + Code(Shown(value))});
    }
    return text + table.Render() + "\n";
}

} // namespace

SPage ValuesPage()
{
    // The encoder singleton produces every example answer below, so the tables follow whatever the
    // runtime's encoders actually write.
    const CCommandReturn& r = CCommandReturn::GetSingleton();
    std::string text = "# Values\n\n" + Banner() + "\n";
    text += "A command answers with one text, which the bridge movie reads as a value: the "
            "grammar below. Commands build their answers with the runtime's encoders "
            "(`CCommandReturn`, offered to every command under the same names); the host then "
            "encodes the text for the trip (see [the answer](wire-format.md#the-answer)). Each "
            "table shows an answer, the text on the wire to a movie older than Flash 9 (the "
            "string element's content), and what the movie gets.\n\n";
    text += "The grammar: `\"text\"` strings (with `\\` escapes, and " + Code("@q@") +
            " for a double quote inside), numbers (`-`, digits and `.`), `true` and `false`, "
            "`null`, dates `#…#`, XML `<*>…</*>`, arrays `[v, v]` and objects `{\"key\": v}`; "
            "white space and script comments between values are skipped. An empty answer is "
            "`undefined`.\n\n";

    // The four strings cover plain text, inner double quotes, backslashes and the empty text.
    text += Section("Strings",
                    "A string answer is the text in double quotes. Double quotes inside reach the "
                    "movie intact.",
                    {{"the text in quotes", StringAnswer(L"hello")},
                     {"kivString's text in quotes", StringAnswer(L"say \"hi\"")},
                     {"the text in quotes", StringAnswer(L"C:\\temp\\a.txt")},
                     {"the text in quotes", StringAnswer(L"")}});
    // These examples give the encoders both quoted and unquoted input, so the tables show what
    // each encoder makes of either.
    text += Section("Numbers", "Digits, with a sign and a decimal point where needed.",
                    {{Code("kivNumber(\"42\")"), r.kivNumber(L"\"42\"")},
                     {Code("kivNumber(\"-2.5\")"), r.kivNumber(L"-2.5")}});
    text += Section("Booleans", "`true` or `false`.",
                    {{Code("kivBoolean(\"true\")"), r.kivBoolean(L"true")},
                     {Code("kivBoolean(\"\\\"false\\\"\")"), r.kivBoolean(L"\"false\"")}});
    // The cases include a field with inner quotes, a trailing separator and an empty text.
    text += Section(
        "Arrays",
        "Elements separated by `,` in square brackets. `kivArray` leaves the fields as they are "
        "(numbers stay numbers), `kivArrayStr` puts every field in quotes, `kivArrayStr2D` makes "
        "an array of such arrays. An empty text gives the empty array.",
        {{Code("kivArray(\"1|-2.5\", \"|\")"), r.kivArray(L"1|-2.5", L"|")},
         {Code("kivArrayStr(\"a|b \\\"c\\\"|\", \"|\")"), r.kivArrayStr(L"a|b \"c\"|", L"|")},
         {Code("kivArrayStr2D(\"p,q;r,s\", \";\", \",\")"),
          r.kivArrayStr2D(L"p,q;r,s", L";", L",")},
         {Code("kivArrayStr(\"\", \"|\")"), r.kivArrayStr(L"", L"|")}});
    text += Section("Dates and XML",
                    "A date is its number between `#` signs; XML goes between `<*>` and `</*>`. "
                    "Both give the empty answer for an empty text.",
                    {{Code("kivDate(\"86400000\")"), r.kivDate(L"86400000")},
                     {Code("kivXML(\"<a b=\\\"1\\\"/>\")"), r.kivXML(L"<a b=\"1\"/>")}});
    // Apart from kivObject, these answers are raw texts written by hand, not encoder output, and
    // they go straight into the encode-and-decode trip in Section.
    text += Section(
        "Objects and null",
        "The grammar has objects and `null`, but no encoder writes them: `kivObject` puts its "
        "text in double quotes, which makes a string, and an object written by hand loses its "
        "keys' quotes on the trip (double quotes inside an answer that is no array become `@q@`).",
        {{Code("kivObject(\"{a:1}\")"), r.kivObject(L"{a:1}")},
         {"by hand", L"{\"a\":1}"},
         {"by hand", L"null"}});
    // The empty answer text makes the same trip as any other, so its row shows the wire text and
    // the decoded value of the empty string.
    text += Section("The empty answer",
                    "Commands that have nothing to say answer the empty text; the movie gets "
                    "`undefined`.",
                    {{"nothing", L""}});
    // The empty example list leaves this section as prose only.
    text += Section("Bare text",
                    "A few Windows commands answer the text itself, without quotes. It is no "
                    "value of the grammar; what a movie makes of it is up to its bridge movie.",
                    {});
    // The file name matches the values.md links written on the other pages.
    return {"values.md", text};
}

} // namespace kiv::refgen
