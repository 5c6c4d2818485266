#include "kivpack/ManifestReader.h"

#include "kivpack/ManifestFields.h"

#include <fstream>
#include <sstream>

namespace kiv::kivpack {
namespace {

using kiv::package::BinarySource;
using kiv::package::FormSource;
using kiv::package::kNewestFormVersion;
using kiv::package::kNewestPackageVersion;
using kiv::package::PackageSource;
using kiv::package::VariableSource;
using nlohmann::json;

constexpr std::size_t kTextCount = 7;

std::string Indexed(const std::string& field, std::size_t index)
{
    return field + "[" + std::to_string(index) + "]";
}

bool LooksLikeSwf(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= 8 && (bytes[0] == 'F' || bytes[0] == 'C' || bytes[0] == 'Z') &&
           bytes[1] == 'W' && bytes[2] == 'S';
}

void ReadForm(const json& item, const std::string& field, int formVersion, FormSource& form,
              ManifestContext& context)
{
    CManifestFields fields(item, field, context);
    form.recordVersion = formVersion;
    fields.Int("recordVersion", form.recordVersion, 1, kNewestFormVersion);
    fields.String("name", form.name);
    if (!fields.Has("name")) {
        context.Fail(fields.FieldName("name"), "missing (every form needs a name)");
    }
    fields.File("movie", form.swf, true);
    if (!context.Failed() && !LooksLikeSwf(form.swf)) {
        context.warnings.push_back(fields.FieldName("movie") + ": file has no SWF signature");
    }
    fields.String("windowTitle", form.windowTitle);
    fields.Bool("centre", form.centre);
    fields.Int("x", form.x);
    fields.Int("y", form.y);
    fields.Enum("positionUnit", form.positionUnit, kGeometryUnitNames);
    fields.Int("width", form.width);
    fields.Int("height", form.height);
    fields.Enum("sizeUnit", form.sizeUnit, kGeometryUnitNames);
    fields.Enum("kind", form.kind, kWindowKindNames);
    fields.Enum("style", form.style, kWindowStyleNames);
    fields.Bool("maximiseButton", form.maximiseButton);
    fields.Bool("minimiseButton", form.minimiseButton);
    fields.Bool("closeButton", form.closeButton);
    fields.Enum("startState", form.startState, kStartStateNames);
    fields.Bool("scale", form.scale);
    fields.Bool("keepAspect", form.keepAspect);
    fields.Bool("visible", form.visible);
    fields.Bool("topmost", form.topmost);
    fields.Int("alpha", form.alpha, 0, 255);
    fields.Int("fadeDelay", form.fadeDelay);
    fields.Flag("fadeIn", form.fadeIn);
    fields.Flag("fadeOut", form.fadeOut);
    fields.Bool("escapeCloses", form.escapeCloses);
    fields.Bool("altF4Closes", form.altF4Closes);
    fields.File("mask", form.mask);
    fields.Colour("backgroundColour", form.backgroundColour);
    fields.Bool("hideCaption", form.hideCaption);
    fields.Enum("leftMouse", form.leftMouse, kMouseModeNames);
    fields.Enum("middleMouse", form.middleMouse, kMouseModeNames);
    fields.Enum("rightMouse", form.rightMouse, kMouseModeNames);
    fields.File("preview", form.preview);
    fields.File("extra", form.extra);
    fields.Bool("clip", form.clip);
    fields.Colour("clipColour", form.clipColour);
    fields.Int("clipWidth", form.clipWidth);
    fields.Int("clipHeight", form.clipHeight);
    fields.Int("reserved1", form.reserved1);
    fields.Int("reserved2", form.reserved2);
    fields.String("reserved", form.reserved);
    fields.CheckUnknownKeys();
}

// A binary entry is either a path or {"file": path, "recordVersion": n} (plus "name" for
// library files, defaulting to the file's own name).
void ReadBinary(const json& item, const std::string& field, bool named, std::string& name,
                BinarySource& binary, ManifestContext& context)
{
    json object = item;
    if (item.is_string()) {
        object = json{{"file", item}};
    }
    CManifestFields fields(object, field, context);
    fields.File("file", binary.data, true);
    fields.Int("recordVersion", binary.recordVersion);
    if (named) {
        if (object.is_object() && object.contains("file") && object["file"].is_string()) {
            name = std::filesystem::u8path(object["file"].get<std::string>()).filename().u8string();
        }
        fields.String("name", name);
        if (name.empty()) {
            context.Fail(fields.FieldName("name"), "library file name is empty");
        }
    }
    fields.CheckUnknownKeys();
}

void ReadVariable(const json& item, const std::string& field, VariableSource& variable,
                  ManifestContext& context)
{
    CManifestFields fields(item, field, context);
    fields.String("name", variable.name);
    if (!fields.Has("name")) {
        context.Fail(fields.FieldName("name"), "missing");
    }
    fields.String("value", variable.value);
    fields.Enum("kind", variable.kind, kStringRecordKindNames);
    fields.CheckUnknownKeys();
}

// Either an array of {"name", "value", "kind"} or an object of name → value (kind enciphered).
void ReadVariables(const json* list, const std::string& field,
                   std::vector<VariableSource>& variables, ManifestContext& context)
{
    if (list == nullptr) {
        return;
    }
    if (list->is_object()) {
        for (const auto& item : list->items()) {
            if (!item.value().is_string()) {
                context.Fail(field + "." + item.key(), "expected a string value");
                return;
            }
            variables.push_back(VariableSource{item.key(), item.value().get<std::string>()});
        }
        return;
    }
    if (!list->is_array()) {
        context.Fail(field, "expected an array of variables or an object of name: value");
        return;
    }
    for (std::size_t i = 0; i < list->size() && !context.Failed(); ++i) {
        VariableSource variable;
        ReadVariable((*list)[i], Indexed(field, i), variable, context);
        variables.push_back(variable);
    }
}

const json* ArrayChild(CManifestFields& fields, const char* key)
{
    const json* list = fields.Child(key);
    if (list != nullptr && !list->is_array()) {
        fields.Context().Fail(fields.FieldName(key), "expected an array");
        return nullptr;
    }
    return list;
}

void ReadSplash(CManifestFields& top, PackageSource& source, ManifestContext& context)
{
    const json* splash = top.Child("splash");
    if (splash == nullptr) {
        return;
    }
    CManifestFields fields(*splash, "splash", context);
    source.splash = true;
    fields.Bool("show", source.splash);
    fields.File("image", source.splashImage);
    fields.Int("width", source.splashWidth);
    fields.Int("height", source.splashHeight);
    fields.Int("time", source.splashTime);
    fields.CheckUnknownKeys();
}

void ReadTrayIcon(CManifestFields& top, PackageSource& source, ManifestContext& context)
{
    const json* tray = top.Child("trayIcon");
    if (tray == nullptr) {
        return;
    }
    CManifestFields fields(*tray, "trayIcon", context);
    source.trayIcon = true;
    fields.Bool("show", source.trayIcon);
    fields.File("image", source.trayIconImage);
    fields.CheckUnknownKeys();
}

void ReadPassword(CManifestFields& top, PackageSource& source, ManifestContext& context)
{
    const json* password = top.Child("password");
    if (password == nullptr) {
        return;
    }
    CManifestFields fields(*password, "password", context);
    source.password = true;
    fields.Bool("ask", source.password);
    fields.String("text", source.passwordText);
    fields.CheckUnknownKeys();
}

void ReadTexts(CManifestFields& top, PackageSource& source, ManifestContext& context)
{
    const json* texts = ArrayChild(top, "texts");
    if (texts == nullptr) {
        return;
    }
    if (texts->size() > kTextCount) {
        context.Fail("texts", "at most 7 texts");
        return;
    }
    for (std::size_t i = 0; i < texts->size(); ++i) {
        if (!(*texts)[i].is_string()) {
            context.Fail(Indexed("texts", i), "expected a string");
            return;
        }
        source.texts[i] = (*texts)[i].get<std::string>();
    }
}

void ReadLists(CManifestFields& top, int formVersion, PackageSource& source,
               ManifestContext& context)
{
    if (const json* forms = ArrayChild(top, "forms")) {
        for (std::size_t i = 0; i < forms->size() && !context.Failed(); ++i) {
            FormSource form;
            ReadForm((*forms)[i], Indexed("forms", i), formVersion, form, context);
            source.forms.push_back(std::move(form));
        }
    }
    if (const json* modules = ArrayChild(top, "modules")) {
        for (std::size_t i = 0; i < modules->size() && !context.Failed(); ++i) {
            BinarySource module;
            std::string unused;
            ReadBinary((*modules)[i], Indexed("modules", i), false, unused, module, context);
            source.modules.push_back(std::move(module));
        }
    }
    if (const json* files = ArrayChild(top, "files")) {
        for (std::size_t i = 0; i < files->size() && !context.Failed(); ++i) {
            std::pair<std::string, BinarySource> file;
            ReadBinary((*files)[i], Indexed("files", i), true, file.first, file.second, context);
            source.files.push_back(std::move(file));
        }
    }
    ReadVariables(top.Child("globalVariables"), "globalVariables", source.globalVars, context);
    ReadVariables(top.Child("secureVariables"), "secureVariables", source.secureVars, context);
    ReadVariables(ArrayChild(top, "reservedStrings"), "reservedStrings", source.reservedStrings,
                  context);
}

bool ParseJson(const std::string& manifestPath, json& document, std::string& error)
{
    std::vector<unsigned char> bytes;
    std::string reason;
    if (!ReadWholeFile(std::filesystem::u8path(manifestPath), bytes, reason)) {
        error = "cannot read the manifest: " + reason;
        return false;
    }
    try {
        document = json::parse(bytes.begin(), bytes.end());
    } catch (const json::parse_error& e) {
        error = "not valid JSON at byte " + std::to_string(e.byte) + ": " + e.what();
        return false;
    }
    return true;
}

} // namespace

bool CManifestReader::Read(const std::string& manifestPath, Flavour defaultFlavour,
                           PackageSource& source, std::string& error)
{
    m_vWarnings.clear();
    source = PackageSource{};
    json document;
    if (!ParseJson(manifestPath, document, error)) {
        error = manifestPath + ": " + error;
        return false;
    }

    ManifestContext context;
    context.baseDir = std::filesystem::u8path(manifestPath).parent_path();
    CManifestFields top(document, "", context);

    int flavour = defaultFlavour == Flavour::Mac ? 4 : 2;
    constexpr ManifestName kTargets[] = {{"windows", 2}, {"mac", 4}};
    top.Enum("target", flavour, kTargets);
    if (flavour != 2 && flavour != 4) {
        context.Fail("target", "expected \"windows\" or \"mac\"");
    }
    source.wideCharSize = static_cast<unsigned>(flavour);
    top.Int("packageVersion", source.version, 1, kNewestPackageVersion);
    int formVersion = kNewestFormVersion;
    top.Int("formVersion", formVersion, 1, kNewestFormVersion);
    top.Enum("projectType", source.projectType, kProjectTypeNames);
    top.String("title", source.title);
    top.Bool("taskbarButton", source.taskbarButton);
    ReadSplash(top, source, context);
    ReadTrayIcon(top, source, context);
    ReadPassword(top, source, context);
    ReadTexts(top, source, context);
    ReadLists(top, formVersion, source, context);
    top.String("reserved1", source.reserved1);
    top.String("reserved2", source.reserved2);
    top.Bool("reservedFlag", source.reserved);
    top.CheckUnknownKeys();

    m_vWarnings = context.warnings;
    if (context.Failed()) {
        error = manifestPath + ": " + context.error;
        return false;
    }
    return true;
}

} // namespace kiv::kivpack
