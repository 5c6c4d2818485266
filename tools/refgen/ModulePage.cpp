// One page per module: its commands of both flavours with their arguments and answers.
#include "projector/FormStyle.h"
#include "refgen/Markdown.h"
#include "refgen/PageCommon.h"
#include "refgen/Reference.h"

#include <algorithm>
#include <cwctype>
#include <map>

namespace kiv::refgen {

namespace {

using kiv::commands::ArgumentCount;
using kiv::commands::EFlavours;
using kiv::commands::EResultKind;
using kiv::commands::SArgumentEntry;
using kiv::commands::SCommandEntry;
using kiv::commands::SModuleTable;

// Lower-cases each wide character with towlower; only ByName uses it, to build sort keys.
std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// The commands grouped by name, names in case-blind order; a name's entries in table order.
std::vector<std::vector<const SCommandEntry*>> ByName(const SModuleTable& module)
{
    // Each key is the lower-cased name, then a line feed, then the name itself. Names sort without
    // regard to case, and names that differ only in case keep separate groups. The line feed sorts
    // below every printable character, so "ab" comes before "abc".
    std::map<std::wstring, std::vector<const SCommandEntry*>> groups;
    for (std::size_t i = 0; i < module.commandCount; ++i) {
        groups[Lower(module.commands[i].name) + L"\n" + module.commands[i].name].push_back(
            &module.commands[i]);
    }
    std::vector<std::vector<const SCommandEntry*>> ordered;
    ordered.reserve(groups.size());
    for (auto& group : groups) {
        // Groups are copied out in the map's key order. Within a group, entries stay in
        // command-table order because they were appended by ascending index.
        ordered.push_back(group.second);
    }
    return ordered;
}

bool HasFlavour(const std::vector<const SCommandEntry*>& entries, EFlavour flavour)
{
    // True when at least one entry of the group lists the flavour; an empty group gives false.
    return std::any_of(entries.begin(), entries.end(), [flavour](const SCommandEntry* pEntry) {
        return Includes(pEntry->flavours, flavour);
    });
}

std::string Signature(const SModuleTable& module, const SCommandEntry& command)
{
    std::string text = Utf8(module.name) + "." + Utf8(command.name) + "(";
    for (std::size_t i = 0; i < ArgumentCount(command); ++i) {
        const SArgumentEntry& argument = command.arguments[i];
        text += i > 0 ? ", " : "";
        // An argument with a whenOmitted text is optional and is shown in brackets: module "M",
        // command "f", required "a" and optional "b" give "M.f(a, [b])".
        text += argument.whenOmitted != nullptr ? std::string("[") + argument.name + "]"
                                                : std::string(argument.name);
    }
    return text + ")";
}

std::string Answer(const SCommandEntry& command)
{
    std::string text = "Answer: " + ResultKindText(command.result);
    // An empty note adds nothing; otherwise the note follows the answer kind after a dash.
    if (command.resultNote[0] != '\0') {
        text += " — " + std::string(command.resultNote);
    }
    return text + ".\n";
}

std::string CommandEntry(const SModuleTable& module, const SCommandEntry& command)
{
    std::string text = "**" + FlavoursText(command.flavours) + ".** " + command.summary + "\n\n";
    text += Block({Signature(module, command)}) + "\n";
    // A command without arguments gets no argument table, only its signature and its answer.
    if (ArgumentCount(command) > 0) {
        CTable arguments({"#", "Argument", "Type", "Meaning", "Left out"});
        for (std::size_t i = 0; i < ArgumentCount(command); ++i) {
            const SArgumentEntry& argument = command.arguments[i];
            // Rows are numbered from 1, and an argument without a whenOmitted text is marked
            // "required".
            arguments.Add({std::to_string(i + 1), Code(std::string(argument.name)),
                           ArgumentTypeName(argument.type), argument.meaning,
                           argument.whenOmitted != nullptr ? argument.whenOmitted : "required"});
        }
        text += arguments.Render() + "\n";
    }
    return text + Answer(command) + "\n";
}

std::string FormStyles()
{
    std::string text = "## Form styles\n\n";
    text += "The names `createForm` knows for its `style` argument; the two flavours spell the "
            "sizeable styles differently.\n\n";
    CTable styles({"Windows", "Mac"});
    const std::vector<std::wstring> windows = kiv::projector::FormStyleNames(EFlavour::Windows);
    const std::vector<std::wstring> mac = kiv::projector::FormStyleNames(EFlavour::Mac);
    // The two lists are paired by index. When one list is longer, its extra names face an empty
    // cell, so the table has as many rows as the longer list has names.
    for (std::size_t i = 0; i < std::max(windows.size(), mac.size()); ++i) {
        styles.Add(
            {i < windows.size() ? Code(windows[i]) : "", i < mac.size() ? Code(mac[i]) : ""});
    }
    return text + styles.Render() + "\n";
}

} // namespace

SPage ModulePage(const SModuleTable& module)
{
    const std::string name = Utf8(module.name);
    std::string text = "# " + name + "\n\n" + Banner() + "\n";
    text += std::string(module.summary) + "\n\n";
    text += std::string(module.bExtension ? "An extension module" : "A built-in module") +
            " of the " + FlavoursText(module.flavours) + " flavour" +
            (module.flavours == EFlavours::Both ? "s" : "") + ". A movie calls a command as " +
            Code(name + ".NAME(arguments)") +
            "; arguments travel as text (see [the wire format](wire-format.md)). A command "
            "given fewer than its required arguments does nothing and gives its empty or default "
            "answer; extra arguments are ignored. Calling a name the flavour lacks shows the "
            "runtime's \"couldn't locate method\" error and answers empty.\n\n";

    const auto groups = ByName(module);
    text += "## Commands\n\n";
    CTable summary({"Command", "Windows", "Mac", "Answer"});
    CAnchors anchors;
    // The page title and the "Commands" heading are registered first, in page order. A command
    // heading with the same slug then gets the numbered anchor GitHub would give it.
    anchors.Next(name);
    anchors.Next("Commands");
    std::vector<std::string> groupAnchors;
    // Anchors are taken in group order, the same order in which the second loop writes the "###"
    // headings, so each summary link points at its own heading.
    for (const auto& entries : groups) {
        const std::string commandName = Utf8(entries.front()->name);
        groupAnchors.push_back(anchors.Next(commandName));
        std::string answer;
        for (const SCommandEntry* pEntry : entries) {
            const std::string kind = ResultKindText(pEntry->result);
            // When a name's entries answer differently, each distinct answer kind appears once,
            // joined with commas.
            if (answer.find(kind) == std::string::npos) {
                answer += (answer.empty() ? "" : ", ") + kind;
            }
        }
        summary.Add({"[" + Code(commandName) + "](#" + groupAnchors.back() + ")",
                     HasFlavour(entries, EFlavour::Windows) ? "yes" : "—",
                     HasFlavour(entries, EFlavour::Mac) ? "yes" : "—", answer});
    }
    text += summary.Render() + "\n";

    for (const auto& entries : groups) {
        text += "### " + Utf8(entries.front()->name) + "\n\n";
        for (const SCommandEntry* pEntry : entries) {
            text += CommandEntry(module, *pEntry);
        }
    }
    // Only the kiv.Application page lists the form styles, after all its commands; that heading is
    // not registered with the anchors.
    if (std::wstring(module.name) == L"kiv.Application") {
        text += FormStyles();
    }
    return {ModuleFileName(module), text};
}

} // namespace kiv::refgen
