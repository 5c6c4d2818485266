#include "kivpack/ManifestReader.h"

#include "kivpack/ManifestFields.h"
#include "kivpack/ManifestPositions.h"

#include <algorithm>
#include <map>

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

bool LooksLikeSwf(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= 8 && (bytes[0] == 'F' || bytes[0] == 'C' || bytes[0] == 'Z') &&
           bytes[1] == 'W' && bytes[2] == 'S';
}

void ReadForm(const json& item, const ManifestPath& path, int formVersion, FormSource& form,
              ManifestContext& context)
{
    CManifestFields fields(item, path, context);
    form.recordVersion = formVersion;
    fields.Int("recordVersion", form.recordVersion, 1, kNewestFormVersion);
    fields.String("name", form.name);
    if (!fields.Has("name") && item.is_object()) {
        context.FailMissing(path, "name", "missing (every form needs a name)");
    }
    if (fields.File("movie", form.swf, true) && !LooksLikeSwf(form.swf)) {
        context.Warn(fields.Path("movie"), "file has no SWF signature");
    }
    fields.String("windowTitle", form.windowTitle);
    fields.Bool("centre", form.centre);
    fields.Int("x", form.x);
    fields.Int("y", form.y);
    fields.Enum("positionUnit", form.positionUnit, kGeometryUnitNames);
    fields.Int("width", form.width, 0);
    fields.Int("height", form.height, 0);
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
    fields.Int("fadeDelay", form.fadeDelay, 0);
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
    fields.Int("clipWidth", form.clipWidth, 0);
    fields.Int("clipHeight", form.clipHeight, 0);
    fields.Int("reserved1", form.reserved1);
    fields.Int("reserved2", form.reserved2);
    fields.String("reserved", form.reserved);
    fields.CheckUnknownKeys();
}

// A binary entry is either a path or {"file": path, "recordVersion": n} (plus "name" for
// library files, defaulting to the file's own name).
void ReadBinary(const json& item, const ManifestPath& path, bool named, std::string& name,
                BinarySource& binary, ManifestContext& context)
{
    json object = item;
    if (item.is_string()) {
        object = json{{"file", item}};
    }
    CManifestFields fields(object, path, context);
    const bool read = fields.File("file", binary.data, true);
    fields.Int("recordVersion", binary.recordVersion);
    if (named) {
        if (object.is_object() && object.contains("file") && object["file"].is_string()) {
            name = std::filesystem::u8path(object["file"].get<std::string>()).filename().u8string();
        }
        fields.String("name", name);
        if (name.empty() && (read || fields.Has("name"))) {
            context.Fail(fields.Has("name") ? fields.Path("name") : path,
                         "library file name is empty");
        }
    }
    fields.CheckUnknownKeys();
}

void ReadVariable(const json& item, const ManifestPath& path, VariableSource& variable,
                  ManifestContext& context)
{
    CManifestFields fields(item, path, context);
    fields.String("name", variable.name);
    if (!fields.Has("name") && item.is_object()) {
        context.FailMissing(path, "name", "missing");
    }
    fields.String("value", variable.value);
    fields.Enum("kind", variable.kind, kStringRecordKindNames);
    fields.CheckUnknownKeys();
}

// Either an array of {"name", "value", "kind"} or an object of name → value (kind enciphered).
void ReadVariables(const json* list, const ManifestPath& path,
                   std::vector<VariableSource>& variables, ManifestContext& context)
{
    if (list == nullptr) {
        return;
    }
    if (list->is_object()) {
        for (const auto& item : list->items()) {
            if (!item.value().is_string()) {
                context.Fail(path.Member(item.key()), "expected a string value");
                continue;
            }
            variables.push_back(VariableSource{item.key(), item.value().get<std::string>()});
        }
        return;
    }
    if (!list->is_array()) {
        context.Fail(path, "expected an array of variables or an object of name: value");
        return;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        VariableSource variable;
        ReadVariable((*list)[i], path.Item(i), variable, context);
        variables.push_back(variable);
    }
}

const json* ArrayChild(CManifestFields& fields, const char* key)
{
    const json* list = fields.Child(key);
    if (list != nullptr && !list->is_array()) {
        fields.Context().Fail(fields.Path(key), "expected an array");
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
    CManifestFields fields(*splash, top.Path("splash"), context);
    source.splash = true;
    fields.Bool("show", source.splash);
    fields.File("image", source.splashImage);
    fields.Int("width", source.splashWidth, 0);
    fields.Int("height", source.splashHeight, 0);
    fields.Int("time", source.splashTime, 0);
    fields.CheckUnknownKeys();
}

void ReadTrayIcon(CManifestFields& top, PackageSource& source, ManifestContext& context)
{
    const json* tray = top.Child("trayIcon");
    if (tray == nullptr) {
        return;
    }
    CManifestFields fields(*tray, top.Path("trayIcon"), context);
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
    CManifestFields fields(*password, top.Path("password"), context);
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
        context.errors.push_back({"texts", top.Path("texts").Item(kTextCount).pointer, false,
                                  "at most 7 texts, got " + std::to_string(texts->size())});
    }
    for (std::size_t i = 0; i < texts->size() && i < kTextCount; ++i) {
        if (!(*texts)[i].is_string()) {
            context.Fail(top.Path("texts").Item(i), "expected a string");
            continue;
        }
        source.texts[i] = (*texts)[i].get<std::string>();
    }
}

// Movies address forms by name, so a name must be there and be the form's own.
void CheckFormNames(const json& forms, const ManifestPath& path, ManifestContext& context)
{
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const json& form = forms[i];
        if (!form.is_object() || !form.contains("name") || !form["name"].is_string()) {
            continue;
        }
        const std::string name = form["name"].get<std::string>();
        const ManifestPath at = path.Item(i).Member("name");
        if (name.empty()) {
            context.Fail(at, "empty (movies address a form by its name)");
            continue;
        }
        const auto [first, fresh] = seen.emplace(name, i);
        if (!fresh) {
            context.Fail(at, "\"" + name + "\" is already the name of " +
                                 path.Item(first->second).name);
        }
    }
}

void ReadLists(CManifestFields& top, int formVersion, PackageSource& source,
               ManifestContext& context)
{
    if (const json* forms = ArrayChild(top, "forms")) {
        for (std::size_t i = 0; i < forms->size(); ++i) {
            FormSource form;
            ReadForm((*forms)[i], top.Path("forms").Item(i), formVersion, form, context);
            source.forms.push_back(std::move(form));
        }
        CheckFormNames(*forms, top.Path("forms"), context);
    }
    if (const json* modules = ArrayChild(top, "modules")) {
        for (std::size_t i = 0; i < modules->size(); ++i) {
            BinarySource module;
            std::string unused;
            ReadBinary((*modules)[i], top.Path("modules").Item(i), false, unused, module, context);
            source.modules.push_back(std::move(module));
        }
    }
    if (const json* files = ArrayChild(top, "files")) {
        for (std::size_t i = 0; i < files->size(); ++i) {
            std::pair<std::string, BinarySource> file;
            ReadBinary((*files)[i], top.Path("files").Item(i), true, file.first, file.second,
                       context);
            source.files.push_back(std::move(file));
        }
    }
    ReadVariables(top.Child("globalVariables"), top.Path("globalVariables"), source.globalVars,
                  context);
    ReadVariables(top.Child("secureVariables"), top.Path("secureVariables"), source.secureVars,
                  context);
    ReadVariables(ArrayChild(top, "reservedStrings"), top.Path("reservedStrings"),
                  source.reservedStrings, context);
}

void ReadDocument(const json& document, Flavour defaultFlavour, PackageSource& source,
                  ManifestContext& context)
{
    CManifestFields top(document, ManifestPath{}, context);
    std::string schema; // for editors only
    top.String("$schema", schema);

    int flavour = defaultFlavour == Flavour::Mac ? 4 : 2;
    constexpr ManifestName kTargets[] = {{"windows", 2}, {"mac", 4}};
    top.Enum("target", flavour, kTargets);
    if (flavour != 2 && flavour != 4) {
        context.Fail(top.Path("target"), "expected \"windows\" or \"mac\"");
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
}

// "forms[0].width" for "/forms/0/width": indices where the document has arrays.
std::string NameOf(const json& document, const std::string& pointer)
{
    std::string name;
    const json* node = &document;
    std::size_t at = 1;
    while (at <= pointer.size() && node != nullptr) {
        const std::size_t end = std::min(pointer.find('/', at), pointer.size());
        std::string token = pointer.substr(at, end - at);
        for (std::size_t tilde = token.find('~'); tilde != std::string::npos;
             tilde = token.find('~', tilde + 1)) {
            token.replace(tilde, 2, token.compare(tilde, 2, "~1") == 0 ? "/" : "~");
        }
        if (node->is_array()) {
            name += "[" + token + "]";
            const std::size_t index = std::stoul(token);
            node = index < node->size() ? &(*node)[index] : nullptr;
        } else {
            name += (name.empty() ? "" : ".") + token;
            node = node->is_object() && node->contains(token) ? &(*node)[token] : nullptr;
        }
        at = end + 1;
    }
    return name;
}

struct Located
{
    TextPosition position;
    std::string text;
};

std::vector<std::string> Lines(const std::string& manifestPath, std::vector<Located> problems)
{
    std::stable_sort(problems.begin(), problems.end(), [](const Located& a, const Located& b) {
        return a.position.line != b.position.line ? a.position.line < b.position.line
                                                  : a.position.column < b.position.column;
    });
    std::vector<std::string> lines;
    lines.reserve(problems.size());
    for (const Located& problem : problems) {
        lines.push_back(manifestPath + ":" + std::to_string(problem.position.line) + ":" +
                        std::to_string(problem.position.column) + ": " + problem.text);
    }
    return lines;
}

std::vector<Located> Locate(const std::vector<ManifestProblem>& problems,
                            const CManifestPositions& positions)
{
    std::vector<Located> located;
    located.reserve(problems.size());
    for (const ManifestProblem& problem : problems) {
        located.push_back(
            {problem.atKey ? positions.Key(problem.pointer) : positions.Value(problem.pointer),
             problem.name + ": " + problem.message});
    }
    return located;
}

// The parser's own words, without its "[json.exception...] parse error at line 1, column 2: ".
std::string ParserReason(const json::parse_error& problem)
{
    const std::string what = problem.what();
    const std::size_t column = what.find(", column ");
    const std::size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

} // namespace

bool CManifestReader::Read(const std::string& manifestPath, Flavour defaultFlavour,
                           PackageSource& source, std::string& error)
{
    m_vErrors.clear();
    m_vWarnings.clear();
    error.clear();
    source = PackageSource{};
    std::vector<unsigned char> bytes;
    std::string reason;
    if (!ReadWholeFile(std::filesystem::u8path(manifestPath), bytes, reason)) {
        error = manifestPath + ": cannot read the manifest: " + reason;
        m_vErrors.push_back(error);
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& problem) {
        // The byte count is one past the character the parser stopped at.
        const std::size_t at = problem.byte > 0 ? problem.byte - 1 : 0;
        m_vErrors = Lines(manifestPath,
                          {{PositionOfByte(text, at), "not valid JSON: " + ParserReason(problem)}});
        error = m_vErrors.front();
        return false;
    }

    ManifestContext context;
    context.baseDir = std::filesystem::u8path(manifestPath).parent_path();
    ReadDocument(document, defaultFlavour, source, context);

    const CManifestPositions positions(text);
    std::vector<Located> errors = Locate(context.errors, positions);
    for (const CManifestPositions::DuplicateKey& duplicate : positions.Duplicates()) {
        const TextPosition first = positions.At(duplicate.first);
        errors.push_back({positions.At(duplicate.repeat),
                          NameOf(document, duplicate.pointer) + ": given twice (also at line " +
                              std::to_string(first.line) + ", column " +
                              std::to_string(first.column) + ")"});
    }
    m_vErrors = Lines(manifestPath, errors);
    m_vWarnings = Lines(manifestPath, Locate(context.warnings, positions));
    for (const std::string& line : m_vErrors) {
        error += (error.empty() ? "" : "\n") + line;
    }
    return m_vErrors.empty();
}

CManifestReader::Vocabulary CManifestReader::KnownVocabulary()
{
    // One of every kind of object, each empty: the reader asks for every field it knows.
    const json everything = {
        {"splash", json::object()},
        {"trayIcon", json::object()},
        {"password", json::object()},
        {"forms", {json::object()}},
        {"modules", {json::object()}},
        {"files", {json::object()}},
        {"globalVariables", {json::object()}},
        {"secureVariables", {json::object()}},
        {"reservedStrings", {json::object()}},
    };
    ManifestContext context;
    context.baseDir = std::filesystem::path("/nonexistent");
    PackageSource unused;
    ReadDocument(everything, Flavour::Windows, unused, context);
    return {context.knownFields, context.enumNames};
}

} // namespace kiv::kivpack
