// Turns a JSON manifest into the package description the writer takes. File paths in the
// manifest are relative to the manifest's own folder; every error names the manifest field.
#pragma once

#include "package/PackageSource.h"

#include <string>
#include <vector>

namespace kiv::kivpack {

enum class Flavour { Windows, Mac };

class CManifestReader
{
public:
    // `defaultFlavour` applies when the manifest has no "target".
    bool Read(const std::string& manifestPath, Flavour defaultFlavour,
              kiv::package::PackageSource& source, std::string& error);

    // Doubts that do not stop the build (e.g. a movie without a SWF signature).
    const std::vector<std::string>& Warnings() const { return m_vWarnings; }

private:
    std::vector<std::string> m_vWarnings;
};

} // namespace kiv::kivpack
