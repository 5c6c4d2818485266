// The fixed part of the module description: one table per platform, entry by entry, with every
// property's type, access kind and value. ModuleDescription serialises them.
#pragma once

#include "commandshandler/HostConstants.h"
#include "system/Flavour.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace kiv::description {

// Where a property's value comes from.
enum class EValueSource {
    None,            // no value field at all
    Text,            // the literal text (possibly empty: an empty value field)
    ProgramFolder,   // Windows: the executable's folder, doubled backslashes halved, + "\"
    ProgramFileName, // Windows: the executable's file name
    ScreenWidth,     // decimal
    ScreenHeight,    // decimal
    Folder,          // the host folder + the platform separator
    TempFolder,      // Windows: as the system reports it; Mac: + "/"
    BundleFolder,    // Mac: + "/"
    ResourceFolder,  // Mac: + "/"
    BundlePath,      // Mac
    SystemVersion,   // Mac
};

struct SCatalogueProperty
{
    std::wstring strName;
    std::wstring strType;
    std::wstring strAccess;
    EValueSource valueSource = EValueSource::None;
    std::wstring strValue;                   // EValueSource::Text
    EHostFolder folder = EHostFolder::Fonts; // EValueSource::Folder
};

enum class ESection {
    None,   // the path alone
    Listed, // the path, the section marker and the properties (maybe none)
};

struct SCatalogueEntry
{
    std::wstring strPath;
    ESection section = ESection::None;
    std::vector<SCatalogueProperty> vProperties;
    // The last property ends directly at the entry's end instead of carrying its own end marker.
    bool bLastPropertyOpen = false;
};

const std::vector<SCatalogueEntry>& GetMacCatalogue();
const std::vector<SCatalogueEntry>& GetWindowsCatalogue();
const std::vector<SCatalogueEntry>& GetCatalogue(EFlavour flavour);

// Helpers that keep the tables close to how they are written on paper.
namespace catalogue {

using Properties = std::vector<SCatalogueProperty>;

// name (type, access, value)
Properties Prop(const wchar_t* name, const wchar_t* type, const wchar_t* access,
                const wchar_t* value);
// name, name, ... (type, access, value)
Properties Each(std::initializer_list<const wchar_t*> names, const wchar_t* type,
                const wchar_t* access, const wchar_t* value);
// name (type, access) with no value field
Properties Bare(const wchar_t* name, const wchar_t* type, const wchar_t* access);
Properties EachBare(std::initializer_list<const wchar_t*> names, const wchar_t* type,
                    const wchar_t* access);
// name (type, access, a constant the host supplies)
Properties Host(const wchar_t* name, const wchar_t* type, const wchar_t* access,
                EValueSource source);
// name (string, ppsv, the folder + separator)
Properties Folder(const wchar_t* name, EHostFolder folder);

SCatalogueEntry NoSection(const wchar_t* path);
SCatalogueEntry EmptySection(const wchar_t* path);
SCatalogueEntry Entry(const wchar_t* path, std::initializer_list<Properties> groups);

// Classes both platforms declare alike.
SCatalogueEntry HttpClass();
SCatalogueEntry BrowserClass();
SCatalogueEntry FtpClass();
SCatalogueEntry QuickTimeClass();

} // namespace catalogue

} // namespace kiv::description
