// Turns a JSON manifest into the package description the writer takes. File paths in the
// manifest are relative to the manifest's own folder. Every problem is reported, each with the
// manifest's file:line:column and the field it is about.
#pragma once

#include "package/PackageSource.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kiv::kivpack {

enum class Flavour { Windows, Mac };

class CManifestReader
{
public:
    // `defaultFlavour` applies when the manifest has no "target". False when the manifest has
    // errors: Errors() lists them all and `error` holds them one to a line.
    bool Read(const std::string& manifestPath, Flavour defaultFlavour,
              kiv::package::PackageSource& source, std::string& error);

    // "MANIFEST:LINE:COLUMN: FIELD: MESSAGE", in the order they stand in the text.
    const std::vector<std::string>& Errors() const { return m_vErrors; }
    // Doubts that do not stop the build (e.g. a movie without a SWF signature), in the same form.
    const std::vector<std::string>& Warnings() const { return m_vWarnings; }

    // What the reader understands: the fields of each kind of object ("" for the top level,
    // "splash", "forms[]", "modules[]"...) and the names each enumerated field takes
    // ("forms[].kind"). The manifest's JSON Schema must say the same.
    struct Vocabulary
    {
        std::map<std::string, std::set<std::string>> fields;
        std::map<std::string, std::vector<std::string>> enumNames;
    };
    static Vocabulary KnownVocabulary();

private:
    std::vector<std::string> m_vErrors;
    std::vector<std::string> m_vWarnings;
};

} // namespace kiv::kivpack
