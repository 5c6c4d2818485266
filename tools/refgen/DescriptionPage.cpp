// The module description of each flavour: every object the bridge movie makes below "kiv", in
// order, with its properties.
#include "commandshandler/DescriptionCatalogue.h"
#include "commandshandler/DescriptionTokens.h"
#include "commandshandler/ModuleDescription.h"
#include "refgen/CaptureForm.h"
#include "refgen/Markdown.h"
#include "refgen/PageCommon.h"
#include "refgen/Reference.h"

#include <set>

namespace kiv::refgen {

namespace {

using kiv::description::ESection;
using kiv::description::EValueSource;
using kiv::description::SCatalogueEntry;
using kiv::description::SCatalogueProperty;

std::string FolderName(EHostFolder folder)
{
    switch (folder) {
    case EHostFolder::Programs:
        return "Programs";
    case EHostFolder::ProgramFiles:
        return "ProgramFiles";
    case EHostFolder::Windows:
        return "Windows";
    case EHostFolder::System:
        return "System";
    case EHostFolder::Desktop:
        return "Desktop";
    case EHostFolder::Personal:
        return "Personal";
    case EHostFolder::Favorites:
        return "Favorites";
    case EHostFolder::Startup:
        return "Startup";
    case EHostFolder::Recent:
        return "Recent";
    case EHostFolder::Fonts:
        return "Fonts";
    case EHostFolder::History:
        return "History";
    case EHostFolder::Cookies:
        return "Cookies";
    case EHostFolder::NetHood:
        return "NetHood";
    case EHostFolder::StartMenu:
        return "StartMenu";
    case EHostFolder::AppData:
        return "AppData";
    case EHostFolder::CommonAdminTools:
        return "CommonAdminTools";
    case EHostFolder::CommonAppData:
        return "CommonAppData";
    case EHostFolder::CommonPrograms:
        return "CommonPrograms";
    case EHostFolder::CommonStartMenu:
        return "CommonStartMenu";
    case EHostFolder::CommonStartup:
        return "CommonStartup";
    case EHostFolder::Preferences:
        return "Preferences";
    }
    return "";
}

std::string ValueText(const SCatalogueProperty& property, EFlavour flavour)
{
    const std::string separator = flavour == EFlavour::Windows ? "`\\`" : "`/`";
    switch (property.valueSource) {
    case EValueSource::None:
        return "no value field";
    case EValueSource::Text:
        return Code(property.strValue);
    case EValueSource::ProgramFolder:
        return "the program's folder, ending in `\\`";
    case EValueSource::ProgramFileName:
        return "the program's file name";
    case EValueSource::ScreenWidth:
        return "the main screen's width";
    case EValueSource::ScreenHeight:
        return "the main screen's height";
    case EValueSource::Folder:
        return "the system's " + Code(FolderName(property.folder)) + " folder, ending in " +
               separator + " (just " + separator + " when the system has none)";
    case EValueSource::TempFolder:
        return "the temporary folder, ending in " + separator;
    case EValueSource::BundleFolder:
        return "the folder holding the application bundle, ending in `/`";
    case EValueSource::ResourceFolder:
        return "the bundle's resource folder, ending in `/`";
    case EValueSource::BundlePath:
        return "the application bundle's path";
    case EValueSource::SystemVersion:
        return "the system's version, e.g. `10.6.8`";
    }
    return "";
}

// A property "get"- or "set"-accessed through a module command of the same name, where the
// built-in modules have one.
std::string ServedBy(const SCatalogueEntry& entry, const SCatalogueProperty& property,
                     EFlavour flavour)
{
    std::string served;
    const std::wstring moduleName = L"kiv." + entry.strPath;
    for (const kiv::commands::SModuleTable* pModule : Modules()) {
        if (moduleName != pModule->name) {
            continue;
        }
        for (std::size_t i = 0; i < pModule->commandCount; ++i) {
            const kiv::commands::SCommandEntry& command = pModule->commands[i];
            const std::wstring name = command.name;
            if (Includes(command.flavours, flavour) &&
                (name == L"get" + property.strName || name == L"set" + property.strName)) {
                served += (served.empty() ? "" : ", ") + std::string("[") + Code(name) + "](" +
                          ModuleFileName(*pModule) + "#" + CAnchors().Next(Utf8(name)) + ")";
            }
        }
    }
    return served;
}

std::string Flavour(EFlavour flavour, CAnchors& anchors)
{
    const std::string flavourName = FlavourName(flavour);
    std::string text = "## " + flavourName + "\n\n";
    anchors.Next(flavourName);
    const std::vector<SCatalogueEntry>& catalogue = kiv::description::GetCatalogue(flavour);
    text += "After the `Extensions` entries come these " + std::to_string(catalogue.size()) +
            " entries, in this order:\n\n";

    // Entries first, so the overview can link to their sections.
    std::vector<std::string> links(catalogue.size());
    std::set<std::wstring> seen;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (!catalogue[i].vProperties.empty()) {
            const bool bAgain = !seen.insert(catalogue[i].strPath).second;
            links[i] = anchors.Next(Utf8(catalogue[i].strPath) + (bAgain ? " again" : ""));
        }
    }
    CTable overview({"#", "Path", "Properties"});
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const SCatalogueEntry& entry = catalogue[i];
        std::string properties;
        if (entry.section == ESection::None) {
            properties = "no property list";
        } else if (entry.vProperties.empty()) {
            properties = "an empty property list";
        } else {
            properties = "[" + std::to_string(entry.vProperties.size()) + "](#" + links[i] + ")";
        }
        overview.Add({std::to_string(i + 1), Code(entry.strPath), properties});
    }
    text += overview.Render() + "\n";

    seen.clear();
    for (const SCatalogueEntry& entry : catalogue) {
        if (entry.vProperties.empty()) {
            continue;
        }
        const bool bAgain = !seen.insert(entry.strPath).second;
        text += "### " + Utf8(entry.strPath) + (bAgain ? " again" : "") + "\n\n";
        if (entry.bLastPropertyOpen) {
            text += "The last property ends at the entry's end marker, without its own.\n\n";
        }
        CTable properties({"Property", "Type", "Access", "Value", "Command"});
        for (const SCatalogueProperty& property : entry.vProperties) {
            properties.Add({Code(property.strName), Utf8(property.strType),
                            Code(property.strAccess), ValueText(property, flavour),
                            ServedBy(entry, property, flavour)});
        }
        text += properties.Render() + "\n";
    }
    return text;
}

// Host constants with example values, for the excerpt of the description text.
class CExampleHost : public CHostConstants
{
public:
    std::wstring GetProgramPath() const override { return L"C:\\Apps\\demo.exe"; }
    std::wstring GetBundleFolder() const override { return L"/Applications"; }
    std::wstring GetResourceFolder() const override
    {
        return L"/Applications/Demo.app/Contents/Resources";
    }
    std::wstring GetBundlePath() const override { return L"/Applications/Demo.app"; }
    std::wstring GetTempFolder() const override { return L"/tmp"; }
    std::wstring GetFolder(EHostFolder) const override { return L"/Library/Fonts"; }
    std::wstring GetSystemVersion() const override { return L"10.6.8"; }
    int GetScreenWidth() const override { return 1280; }
    int GetScreenHeight() const override { return 800; }
};

std::vector<std::string> ExcerptLines(const std::wstring& description, std::size_t entries)
{
    std::vector<std::string> lines;
    const std::wstring end = kiv::description::tokens::kEntryEnd;
    std::size_t start = 0;
    for (std::size_t i = 0; i < entries && start < description.size(); ++i) {
        const std::size_t at = description.find(end, start);
        if (at == std::wstring::npos) {
            break;
        }
        lines.push_back(Utf8(description.substr(start, at + end.size() - start)));
        start = at + end.size();
    }
    return lines;
}

} // namespace

SPage DescriptionPage()
{
    namespace tokens = kiv::description::tokens;
    std::string text = "# The module description\n\n" + Banner() + "\n";
    CAnchors anchors;
    anchors.Next("The module description");
    text += "At start the bridge movie asks for the module description (`kiv.initialise`, see "
            "[reserved calls](wire-format.md#reserved-calls)) and makes one script object below "
            "`kiv` for each entry, with the entry's properties. Each flavour has its own "
            "catalogue.\n\n";
    text += "## The text\n\n";
    anchors.Next("The text");
    text += "Entries follow each other, each ended by " + Code(tokens::kEntryEnd) +
            ". An entry is its path; when it has a property list, " + Code(tokens::kSectionStart) +
            " and the properties follow, each ended by " + Code(tokens::kPropertyEnd) +
            ". A property is its name, type, access and (where it has "
            "one) value, separated by " +
            Code(tokens::kFieldSeparator) + ".\n\n";
    text += "The first entry is always " + Code(tokens::kExtensionsPath) +
            "; every loaded module named " +
            Code(std::wstring(tokens::kExtensionsModule) + L".NAME") + " adds an entry " +
            Code(std::wstring(tokens::kExtensionsPath) + L".NAME") +
            ", in name order. The Mac description with one extension module `kiv.Extensions.Mail` "
            "starts like this (one entry a line, example folders):\n\n";
    const CExampleHost host;
    text += Block(ExcerptLines(kiv::description::BuildModuleDescription({L"kiv.Extensions.Mail"},
                                                                        host, EFlavour::Mac),
                               4)) +
            "\n";
    text += "Access as the tables have it: `get` (read), `set` (written), `getset` (both), "
            "`ppsv` (a constant: the value field carries it), and `@set` and `@getset`, which "
            "the form class `@Forms` uses. Where a module has a command named "
            "`get` or `set` and the property's name, the Command column links it.\n\n";
    text += "## The form list\n\n";
    anchors.Next("The form list");
    text += "`kiv.initforms` answers one entry per form in id order: the form's name, " +
            Code(tokens::kPropertyEnd) + ", " + Code(tokens::kStandardForm) + " or " +
            Code(tokens::kTransparentForm) + ", and for the calling form " +
            Code(std::wstring(tokens::kPropertyEnd) + tokens::kThisForm) +
            "; each entry ends with " + Code(tokens::kEntryEnd) +
            ". Called from form 1 of two:\n\n";
    CCaptureForm mainForm(0, L"main");
    CCaptureForm palette(1, L"palette");
    palette.SetTransparent(true);
    text += Block({Utf8(kiv::description::BuildFormList({&mainForm, &palette}, 1))}) + "\n";
    text += Flavour(EFlavour::Windows, anchors);
    text += Flavour(EFlavour::Mac, anchors);
    return {"description.md", text};
}

} // namespace kiv::refgen
