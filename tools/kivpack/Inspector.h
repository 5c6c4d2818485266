// Describes a package: every field of the package and form records, digests of the embedded
// bytes, and the variables (values only when secrets are asked for).
#pragma once

#include "kivpack/PackageOpener.h"

#include <nlohmann/json.hpp>

#include <string>

class CPackage;

namespace kiv::kivpack {

inline constexpr char kHiddenValue[] = "(hidden)";

nlohmann::ordered_json DescribePackage(const CPackage& package, const PackageOrigin& origin,
                                       bool showSecrets);

// The same description as indented "key: value" lines for people.
std::string FormatDescription(const nlohmann::ordered_json& description);

} // namespace kiv::kivpack
