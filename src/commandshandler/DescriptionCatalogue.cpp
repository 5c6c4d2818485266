#include "commandshandler/DescriptionCatalogue.h"

namespace kiv::description {

const std::vector<SCatalogueEntry>& GetCatalogue(EFlavour flavour)
{
    return flavour == EFlavour::Windows ? GetWindowsCatalogue() : GetMacCatalogue();
}

namespace catalogue {

Properties Prop(const wchar_t* name, const wchar_t* type, const wchar_t* access,
                const wchar_t* value)
{
    return Each({name}, type, access, value);
}

Properties Each(std::initializer_list<const wchar_t*> names, const wchar_t* type,
                const wchar_t* access, const wchar_t* value)
{
    Properties properties;
    for (const wchar_t* name : names) {
        properties.push_back({name, type, access, EValueSource::Text, value, EHostFolder::Fonts});
    }
    return properties;
}

Properties Bare(const wchar_t* name, const wchar_t* type, const wchar_t* access)
{
    return EachBare({name}, type, access);
}

Properties EachBare(std::initializer_list<const wchar_t*> names, const wchar_t* type,
                    const wchar_t* access)
{
    Properties properties;
    for (const wchar_t* name : names) {
        properties.push_back({name, type, access, EValueSource::None, L"", EHostFolder::Fonts});
    }
    return properties;
}

Properties Host(const wchar_t* name, const wchar_t* type, const wchar_t* access,
                EValueSource source)
{
    return {{name, type, access, source, L"", EHostFolder::Fonts}};
}

Properties Folder(const wchar_t* name, EHostFolder folder)
{
    return {{name, L"string", L"ppsv", EValueSource::Folder, L"", folder}};
}

SCatalogueEntry NoSection(const wchar_t* path)
{
    return {path, ESection::None, {}, false};
}

SCatalogueEntry EmptySection(const wchar_t* path)
{
    return {path, ESection::Listed, {}, false};
}

SCatalogueEntry Entry(const wchar_t* path, std::initializer_list<Properties> groups)
{
    SCatalogueEntry entry{path, ESection::Listed, {}, false};
    for (const Properties& group : groups) {
        entry.vProperties.insert(entry.vProperties.end(), group.begin(), group.end());
    }
    return entry;
}

} // namespace catalogue

} // namespace kiv::description
