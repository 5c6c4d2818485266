#include "kivpack/ManifestWriter.h"

namespace kiv::kivpack {
namespace {

using json = nlohmann::ordered_json;

// Enumerated fields the description names; a stored number no name covers is written as the
// number, which the manifest takes as it is.
constexpr const char* kEnumeratedFormFields[] = {"kind",        "style",        "startState",
                                                 "sizeUnit",    "positionUnit", "leftMouse",
                                                 "middleMouse", "rightMouse"};

// Description keys that are not manifest fields of a form.
constexpr const char* kDescriptionOnlyFormKeys[] = {"index", "values",  "movie",
                                                    "mask",  "preview", "extra"};

void PutPath(json& object, const char* key, const std::string& path)
{
    if (!path.empty()) {
        object[key] = path;
    }
}

json Form(const json& described, const SExtractedFiles::SForm* paths)
{
    json form = described;
    for (const char* key : kEnumeratedFormFields) {
        if (form.value(key, "") == "unknown") {
            form[key] = described["values"][key];
        }
    }
    for (const char* key : kDescriptionOnlyFormKeys) {
        form.erase(key);
    }
    if (paths != nullptr) {
        PutPath(form, "movie", paths->movie);
        PutPath(form, "mask", paths->mask);
        PutPath(form, "preview", paths->preview);
        PutPath(form, "extra", paths->extra);
    }
    return form;
}

json Variables(const json& described, bool showSecrets)
{
    json list = json::array();
    for (const json& variable : described) {
        list.push_back(json{{"name", variable["name"]},
                            {"value", showSecrets ? variable["value"] : json(nullptr)},
                            {"kind", "enciphered"}});
    }
    return list;
}

// The flavour the ciphertexts were made for, when any variable tells.
const char* Target(const json& description)
{
    for (const char* list : {"globalVariables", "secureVariables"}) {
        for (const json& variable : description[list]) {
            const int size = variable.value("wideCharSize", 0);
            if (size == 2) {
                return "windows";
            }
            if (size == 4) {
                return "mac";
            }
        }
    }
    return nullptr;
}

} // namespace

json ManifestFor(const json& description, const SExtractedFiles& files, bool showSecrets)
{
    json manifest;
    if (const char* target = Target(description)) {
        manifest["target"] = target;
    }
    manifest["packageVersion"] = description["packageVersion"];
    const std::string projectType = description.value("projectTypeName", "unknown");
    manifest["projectType"] =
        projectType == "unknown" ? description["projectType"] : json(projectType);
    manifest["title"] = description["title"];
    manifest["taskbarButton"] = description["taskbarButton"];

    json splash{{"show", description["splash"]},
                {"width", description["splashWidth"]},
                {"height", description["splashHeight"]},
                {"time", description["splashTime"]}};
    PutPath(splash, "image", files.splash);
    manifest["splash"] = splash;
    json tray{{"show", description["trayIcon"]}};
    PutPath(tray, "image", files.trayIcon);
    manifest["trayIcon"] = tray;
    json password{{"ask", description["password"]}};
    if (showSecrets) {
        password["text"] = description["passwordText"];
    }
    manifest["password"] = password;
    manifest["texts"] = description["texts"];

    json forms = json::array();
    for (std::size_t i = 0; i < description["forms"].size(); ++i) {
        forms.push_back(
            Form(description["forms"][i], i < files.forms.size() ? &files.forms[i] : nullptr));
    }
    manifest["forms"] = forms;

    json modules = json::array();
    for (std::size_t i = 0; i < description["modules"].size() && i < files.modules.size(); ++i) {
        modules.push_back(json{{"file", files.modules[i]},
                               {"recordVersion", description["modules"][i]["recordVersion"]}});
    }
    manifest["modules"] = modules;

    json libraryFiles = json::array();
    for (const auto& [name, path] : files.files) {
        int recordVersion = 1;
        for (const json& described : description["files"]) {
            if (described["name"] == name) {
                recordVersion = described["recordVersion"];
            }
        }
        libraryFiles.push_back(
            json{{"file", path}, {"name", name}, {"recordVersion", recordVersion}});
    }
    manifest["files"] = libraryFiles;

    manifest["globalVariables"] = Variables(description["globalVariables"], showSecrets);
    manifest["secureVariables"] = Variables(description["secureVariables"], showSecrets);
    json reserved = json::array();
    for (const json& value : description["reservedStrings"]) {
        reserved.push_back(json{
            {"name", ""}, {"value", showSecrets ? value : json(nullptr)}, {"kind", "enciphered"}});
    }
    manifest["reservedStrings"] = reserved;
    manifest["reserved1"] = description["reserved1"];
    manifest["reserved2"] = description["reserved2"];
    manifest["reservedFlag"] = description["reservedFlag"];
    return manifest;
}

} // namespace kiv::kivpack
