/*
 * Assembles the start-up texts by concatenating fields with the separator tokens.
 * BuildModuleDescription writes the Extensions entry, then one entry per extension module name,
 * then each catalogue entry of the flavour; property values are resolved from the host's
 * constants. BuildFormList writes one entry for each non-null form. ProgramFolderValue and
 * ProgramFileNameValue split a Windows program path at its last backslash.
 */
#include "commandshandler/ModuleDescription.h"

#include "commandshandler/CommandsHandlerForm.h"
#include "commandshandler/DescriptionCatalogue.h"
#include "commandshandler/DescriptionTokens.h"
#include "commandshandler/HostConstants.h"
#include "system/SysStringHelper.h"

namespace kiv::description {

namespace {

std::wstring FolderSeparator(EFlavour flavour)
{
    return flavour == EFlavour::Windows ? L"\\" : L"/";
}

// None and Text give the stored string; every other source asks the host. Folder, TempFolder,
// BundleFolder and ResourceFolder end with a separator, while BundlePath and SystemVersion come
// back as the host gives them.
std::wstring ResolveValue(const SCatalogueProperty& property, const CHostConstants& host,
                          EFlavour flavour)
{
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    switch (property.valueSource) {
    case EValueSource::None:
    case EValueSource::Text:
        return property.strValue;
    case EValueSource::ProgramFolder:
        return ProgramFolderValue(host.GetProgramPath());
    case EValueSource::ProgramFileName:
        return ProgramFileNameValue(host.GetProgramPath());
    case EValueSource::ScreenWidth:
        return strings.FromInt(host.GetScreenWidth());
    case EValueSource::ScreenHeight:
        return strings.FromInt(host.GetScreenHeight());
    case EValueSource::Folder:
        return host.GetFolder(property.folder) + FolderSeparator(flavour);
    case EValueSource::TempFolder:
        // Windows reports its temporary folder with the backslash already on.
        return flavour == EFlavour::Windows ? host.GetTempFolder() : host.GetTempFolder() + L"/";
    case EValueSource::BundleFolder:
        return host.GetBundleFolder() + L"/";
    case EValueSource::ResourceFolder:
        return host.GetResourceFolder() + L"/";
    case EValueSource::BundlePath:
        return host.GetBundlePath();
    case EValueSource::SystemVersion:
        return host.GetSystemVersion();
    }
    // Reached only when valueSource matches no case above; the value is then empty text.
    return std::wstring();
}

// A property is name, type and access joined by the field separator. A fourth field holding the
// value is added only when valueSource is not None, so None properties always have three fields.
void AppendProperty(std::wstring& text, const SCatalogueProperty& property,
                    const CHostConstants& host, EFlavour flavour)
{
    text += property.strName;
    text += tokens::kFieldSeparator;
    text += property.strType;
    text += tokens::kFieldSeparator;
    text += property.strAccess;
    if (property.valueSource != EValueSource::None) {
        text += tokens::kFieldSeparator;
        text += ResolveValue(property, host, flavour);
    }
}

// Only Listed entries carry a section with their properties. Every entry, listed or not, starts
// with its path and closes with the entry end token.
void AppendEntry(std::wstring& text, const SCatalogueEntry& entry, const CHostConstants& host,
                 EFlavour flavour)
{
    text += entry.strPath;
    if (entry.section == ESection::Listed) {
        text += tokens::kSectionStart;
        for (std::size_t i = 0; i < entry.vProperties.size(); ++i) {
            AppendProperty(text, entry.vProperties[i], host, flavour);
            const bool bLast = i + 1 == entry.vProperties.size();
            // With bLastPropertyOpen the final property gets no property end token. With no
            // properties, nothing is written between the section start and the entry end.
            if (!(bLast && entry.bLastPropertyOpen)) {
                text += tokens::kPropertyEnd;
            }
        }
    }
    text += tokens::kEntryEnd;
}

// "kiv.Extensions.Mail" announces "Extensions.Mail"; "kiv.Extensions" itself announces nothing.
bool IsExtensionModule(const std::wstring& moduleName)
{
    const std::wstring prefix = tokens::kExtensionsModule;
    // The name must be strictly longer than the prefix, which is what leaves the bare prefix out.
    return moduleName.size() > prefix.size() && moduleName.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::wstring BuildModuleDescription(const std::vector<std::wstring>& moduleNames,
                                    const CHostConstants& host, EFlavour flavour)
{
    const std::wstring extensions = tokens::kExtensionsPath;
    // The Extensions entry always comes first, with an empty section, even when no module matches.
    std::wstring text = extensions + tokens::kSectionStart + tokens::kEntryEnd;
    // The module name from its sixteenth character on, past "kiv.Extensions" and one more.
    const std::size_t nameStart = std::wstring(tokens::kExtensionsModule).size() + 1;
    for (const std::wstring& moduleName : moduleNames) {
        if (IsExtensionModule(moduleName)) {
            text += extensions + L"." + moduleName.substr(nameStart) + tokens::kSectionStart +
                    tokens::kEntryEnd;
        }
    }
    // Catalogue entries follow in the order GetCatalogue returns them for this flavour.
    for (const SCatalogueEntry& entry : GetCatalogue(flavour)) {
        AppendEntry(text, entry, host, flavour);
    }
    return text;
}

std::wstring BuildFormList(const std::vector<CCommandsHandlerForm*>& forms, int callingFormId)
{
    std::wstring text;
    for (CCommandsHandlerForm* pForm : forms) {
        if (pForm == nullptr) {
            continue;
        }
        text += pForm->GetName();
        text += tokens::kPropertyEnd;
        // After the name, every form gets a property end and one of two transparency tokens.
        text += pForm->IsTransparent() ? tokens::kTransparentForm : tokens::kStandardForm;
        // If no form has this id, none is marked; if several share it, each of them is marked.
        if (pForm->GetId() == callingFormId) {
            text += tokens::kPropertyEnd;
            text += tokens::kThisForm;
        }
        text += tokens::kEntryEnd;
    }
    return text;
}

std::wstring ProgramFolderValue(const std::wstring& programPath)
{
    // Example: the path C:\App\Run.exe gives the folder C:\App, returned as C:\App\. A path with
    // no backslash gives an empty folder, and the result is a lone backslash.
    const std::size_t lastBackslash = programPath.find_last_of(L'\\');
    std::wstring folder =
        lastBackslash == std::wstring::npos ? std::wstring() : programPath.substr(0, lastBackslash);
    CSysStringHelper::GetSingleton().Replace(folder, L"\\\\", L"\\");
    return folder + L"\\";
}

std::wstring ProgramFileNameValue(const std::wstring& programPath)
{
    const std::size_t lastBackslash = programPath.find_last_of(L'\\');
    // Without a backslash the whole path is the file name; a path ending in a backslash gives
    // empty text.
    return lastBackslash == std::wstring::npos ? programPath
                                               : programPath.substr(lastBackslash + 1);
}

} // namespace kiv::description
