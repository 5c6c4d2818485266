// The manifest extract writes beside the files, so that "kivpack build" of it gives back an
// equivalent package: every field the manifest can carry, paths to the extracted files.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace kiv::kivpack {

// Where extract put each piece, relative to its folder; empty when the piece was not written.
struct SExtractedFiles
{
    struct SForm
    {
        std::string movie, mask, preview, extra;
    };
    std::vector<SForm> forms;
    std::vector<std::string> modules;
    std::vector<std::pair<std::string, std::string>> files; // package name, path
    std::string splash, trayIcon;
};

// Built from inspect's description of the package (made with `showSecrets` as given). Without
// secrets the variables keep their names, their values are null and there is no password text,
// so a build of it stops at the first value to fill in.
nlohmann::ordered_json ManifestFor(const nlohmann::ordered_json& description,
                                   const SExtractedFiles& files, bool showSecrets);

} // namespace kiv::kivpack
