// The manifest's names for the enumerated package values. The manifest reader and the inspector
// both use these tables, so a described package reads back as the same manifest values.
#pragma once

#include "encryption/EncryptedString.h"
#include "package/PackageEnums.h"

#include <cstddef>

namespace kiv::kivpack {

struct ManifestName
{
    const char* text;
    int value; // as stored in the package
};

// A view of one name table.
class ManifestNames
{
public:
    template <std::size_t N>
    constexpr ManifestNames(const ManifestName (&names)[N]) : m_pBegin(names), m_pEnd(names + N)
    {}

    constexpr const ManifestName* begin() const { return m_pBegin; }
    constexpr const ManifestName* end() const { return m_pEnd; }

private:
    const ManifestName* m_pBegin;
    const ManifestName* m_pEnd;
};

// "unknown" for a stored value no name stands for.
inline const char* NameOf(ManifestNames names, int value)
{
    for (const ManifestName& name : names) {
        if (name.value == value) {
            return name.text;
        }
    }
    return "unknown";
}

template <typename TEnum> constexpr ManifestName Named(const char* text, TEnum value)
{
    return ManifestName{text, kiv::package::StoredValue(value)};
}

inline constexpr ManifestName kProjectTypeNames[] = {
    Named("application", kiv::package::EProjectType::Application),
    Named("screensaver", kiv::package::EProjectType::Screensaver),
    Named("kiosk", kiv::package::EProjectType::Kiosk),
};
inline constexpr ManifestName kGeometryUnitNames[] = {
    Named("pixels", kiv::package::EGeometryUnit::Pixels),
    Named("percent", kiv::package::EGeometryUnit::Percent),
};
inline constexpr ManifestName kWindowKindNames[] = {
    Named("normal", kiv::package::EWindowKind::Normal),
    Named("alpha", kiv::package::EWindowKind::Alpha),
    Named("shaped", kiv::package::EWindowKind::Shaped),
    Named("transparent", kiv::package::EWindowKind::Transparent),
};
inline constexpr ManifestName kWindowStyleNames[] = {
    Named("standard", kiv::package::EWindowStyle::Standard),
    Named("sizeable", kiv::package::EWindowStyle::SizeableStandard),
    Named("tool", kiv::package::EWindowStyle::Tool),
    Named("sizeableTool", kiv::package::EWindowStyle::SizeableTool),
    Named("dialog", kiv::package::EWindowStyle::Dialog),
    Named("none", kiv::package::EWindowStyle::NoBorder),
};
inline constexpr ManifestName kStartStateNames[] = {
    Named("normal", kiv::package::EStartState::Normal),
    Named("minimised", kiv::package::EStartState::Minimised),
    Named("maximised", kiv::package::EStartState::Maximised),
};
inline constexpr ManifestName kMouseModeNames[] = {
    Named("normal", kiv::package::EMouseMode::Normal),
    Named("ignore", kiv::package::EMouseMode::Ignored),
    Named("drag", kiv::package::EMouseMode::DragsWindow),
};
// The default first: error messages offer the names in table order.
inline constexpr ManifestName kStringRecordKindNames[] = {
    Named("enciphered", EStringRecordKind::Enciphered),
    Named("plain", EStringRecordKind::Plain),
};

} // namespace kiv::kivpack
