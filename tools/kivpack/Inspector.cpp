#include "kivpack/Inspector.h"

#include "encryption/EncryptedString.h"
#include "kivpack/ManifestNames.h"
#include "kivpack/Sha256.h"
#include "kivpack/VariableText.h"
#include "package/BlobIo.h"
#include "package/Package.h"
#include "package/PackageBinary.h"
#include "package/PackageForm.h"
#include "swfwriter/SwfHeader.h"
#include "system/FormatConstants.h"
#include "system/SysStringHelper.h"

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace kiv::kivpack {
namespace {

using json = nlohmann::ordered_json;

std::string Utf8(const std::wstring& text)
{
    return CSysStringHelper::GetSingleton().ToUTF8(text);
}

// The package's own path, as given, may hold bytes that are not UTF-8: they show as U+FFFD.
std::string Dump(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Buffers handed out by the package's unpack operations are array-allocated and ours to free.
struct ArrayDeleter
{
    void operator()(unsigned char* p) const { delete[] p; }
};
using UnpackedBytes = std::unique_ptr<unsigned char[], ArrayDeleter>;

std::string Rgb(unsigned int stored)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", stored & 0xFF, (stored >> 8) & 0xFF,
                  (stored >> 16) & 0xFF);
    return text;
}

json BytesInfo(const unsigned char* data, int length)
{
    return json{{"length", length},
                {"sha256", Sha256Hex(data, static_cast<std::size_t>(std::max(length, 0)))}};
}

json MovieInfo(const CPackageForm& form)
{
    unsigned char* raw = nullptr;
    int length = 0;
    if (!form.UnpackSWFToRam(&raw, length)) {
        return nullptr;
    }
    UnpackedBytes movie(raw);
    json info = BytesInfo(movie.get(), length);
    info["swfVersion"] = form.GetSWFVersion();
    kiv::swf::SwfHeader header;
    std::string error;
    if (kiv::swf::ReadSwfHeader(movie.get(), static_cast<std::size_t>(length), header, error)) {
        info["compressed"] = header.compressed;
        info["stageWidth"] = (header.xMax - header.xMin) / 20;
        info["stageHeight"] = (header.yMax - header.yMin) / 20;
        info["frameRate"] = header.frameRate;
        info["frameCount"] = header.frameCount;
    } else {
        info["swfProblem"] = error;
    }
    return info;
}

// Digested while it inflates, so an image of any stated size costs no more than a few buffers.
json ImageInfo(const std::string& field, const unsigned char* stored, int storedLength, int size,
               int offset, std::uint8_t addend)
{
    if (stored == nullptr || storedLength <= 0) {
        return nullptr;
    }
    json info{{"storedLength", storedLength}, {"inflatedLength", size}};
    CSha256 digest;
    std::string problem;
    const auto sink = [&digest](const unsigned char* data, std::size_t length) {
        digest.Update(data, length);
        return true;
    };
    if (kiv::package::InflateScrambledTo(stored, storedLength, size, addend, sink, problem)) {
        info["sha256"] = digest.FinishHex();
    } else {
        info["problem"] = field + " at offset " + std::to_string(offset) + ": " + problem;
    }
    return info;
}

json OptionalBlob(const unsigned char* scrambledData, int length,
                  bool (CPackageForm::*unpack)(unsigned char**, int&) const,
                  const CPackageForm& form)
{
    if (scrambledData == nullptr || length <= 0) {
        return nullptr;
    }
    unsigned char* raw = nullptr;
    int unpackedLength = 0;
    if (!(form.*unpack)(&raw, unpackedLength)) {
        return json{{"length", length}, {"problem", "cannot unpack"}};
    }
    UnpackedBytes bytes(raw);
    return BytesInfo(bytes.get(), unpackedLength);
}

json FormInfo(const CPackageForm& form, std::size_t index)
{
    json info;
    info["index"] = index;
    info["recordVersion"] = form.m_recordVersion;
    info["name"] = Utf8(form.m_strName);
    info["windowTitle"] = Utf8(form.m_strWindowTitle);
    info["centre"] = form.m_bCentre;
    info["x"] = form.m_x;
    info["y"] = form.m_y;
    info["positionUnit"] = NameOf(kGeometryUnitNames, form.m_positionUnit);
    info["width"] = form.m_width;
    info["height"] = form.m_height;
    info["sizeUnit"] = NameOf(kGeometryUnitNames, form.m_sizeUnit);
    info["kind"] = NameOf(kWindowKindNames, form.m_kind);
    info["style"] = NameOf(kWindowStyleNames, form.m_style);
    info["maximiseButton"] = form.m_bMaximiseButton;
    info["minimiseButton"] = form.m_bMinimiseButton;
    info["closeButton"] = form.m_bCloseButton;
    info["startState"] = NameOf(kStartStateNames, form.m_startState);
    info["scale"] = form.m_bScale;
    info["keepAspect"] = form.m_bKeepAspect;
    info["visible"] = form.m_bVisible;
    info["topmost"] = form.m_bTopmost;
    info["reserved1"] = form.m_reserved1;
    info["reserved2"] = form.m_reserved2;
    info["alpha"] = form.m_alpha;
    info["fadeDelay"] = form.m_fadeDelay;
    info["fadeIn"] = form.m_fadeIn;
    info["fadeOut"] = form.m_fadeOut;
    info["reserved"] = Utf8(form.m_strReserved);
    info["escapeCloses"] = form.m_bEscapeCloses;
    info["altF4Closes"] = form.m_bAltF4Closes;
    info["backgroundColour"] = Rgb(form.m_backgroundColour);
    info["hideCaption"] = form.m_bHideCaption;
    info["leftMouse"] = NameOf(kMouseModeNames, form.m_leftMouse);
    info["middleMouse"] = NameOf(kMouseModeNames, form.m_middleMouse);
    info["rightMouse"] = NameOf(kMouseModeNames, form.m_rightMouse);
    info["clip"] = form.m_bClip;
    info["clipColour"] = Rgb(form.m_clipColour);
    info["clipWidth"] = form.m_clipWidth;
    info["clipHeight"] = form.m_clipHeight;
    // The raw numbers behind the names, for values outside the known ones.
    info["values"] = json{{"kind", form.m_kind},
                          {"style", form.m_style},
                          {"startState", form.m_startState},
                          {"positionUnit", form.m_positionUnit},
                          {"sizeUnit", form.m_sizeUnit},
                          {"leftMouse", form.m_leftMouse},
                          {"middleMouse", form.m_middleMouse},
                          {"rightMouse", form.m_rightMouse},
                          {"backgroundColour", form.m_backgroundColour},
                          {"clipColour", form.m_clipColour}};
    info["movie"] = MovieInfo(form);

    info["mask"] =
        ImageInfo("forms[" + std::to_string(index) + "].mask", form.m_pMask, form.m_maskLength,
                  form.m_maskSize, form.m_maskOffset, KIV_SCRAMBLE_SWF);
    info["preview"] = OptionalBlob(form.m_pPreview, form.m_previewLength,
                                   &CPackageForm::UnpackPreviewToRam, form);
    info["extra"] = form.m_pExtra != nullptr && form.m_extraLength > 0
                        ? json{{"length", form.m_extraLength}}
                        : json(nullptr);
    return info;
}

json BinaryInfo(const CPackageBinary& binary)
{
    json info{{"recordVersion", binary.m_recordVersion}};
    unsigned char* raw = nullptr;
    int length = 0;
    if (binary.UnPackDataAndDecrypt(&raw, length)) {
        UnpackedBytes bytes(raw);
        info.update(BytesInfo(bytes.get(), length));
    } else {
        info.update(BytesInfo(nullptr, 0));
    }
    return info;
}

json VariableInfo(const std::wstring& name, const CEncryptedString& variable, bool showSecrets)
{
    json info{{"name", Utf8(name)}};
    if (!showSecrets) {
        info["value"] = kHiddenValue;
        return info;
    }
    const VariableText text = DecipherVariable(variable);
    info["value"] = text.utf8;
    info["wideCharSize"] = text.wideCharSize;
    return info;
}

json Variables(const std::map<std::wstring, CEncryptedString*>& variables, bool showSecrets)
{
    json list = json::array();
    for (const auto& [name, variable] : variables) {
        list.push_back(VariableInfo(name, *variable, showSecrets));
    }
    return list;
}

void DescribeSettings(const CPackage& package, bool showSecrets, json& info)
{
    info["packageVersion"] = package.m_packageVersion;
    info["projectType"] = package.m_projectType;
    info["projectTypeName"] = NameOf(kProjectTypeNames, package.m_projectType);
    info["title"] = Utf8(package.m_strTitle);
    info["reserved1"] = Utf8(package.m_strReserved1);
    info["trayIcon"] = package.m_bTrayIcon;
    info["taskbarButton"] = package.m_bTaskbarButton;
    info["splash"] = package.m_bSplash;
    info["reserved2"] = Utf8(package.m_strReserved2);
    info["splashWidth"] = package.m_splashWidth;
    info["splashHeight"] = package.m_splashHeight;
    info["splashTime"] = package.m_splashTime;
    info["reservedNumbers"] = json::array();
    for (int number : package.m_reservedNumbers) {
        info["reservedNumbers"].push_back(number);
    }
    info["reservedFlag"] = package.m_bReservedFlag;
    info["reserved3"] = Utf8(package.m_strReserved3);
    info["reservedAfterPassword"] = package.m_reservedAfterPassword;
    info["password"] = package.m_bPassword;
    info["passwordText"] = showSecrets ? Utf8(package.m_strPassword) : kHiddenValue;
    info["texts"] = json::array();
    for (const std::wstring& text : package.m_strText) {
        info["texts"].push_back(Utf8(text));
    }
    info["reserved"] = package.m_bReserved;
}

bool HasStoredCiphertext(const CPackage& package)
{
    for (const auto* variables : {&package.m_mSecureVars, &package.m_mGlobalVars}) {
        for (const auto& entry : *variables) {
            if (entry.second->WasStoredEnciphered()) {
                return true;
            }
        }
    }
    for (const CEncryptedString* reserved : package.m_vReservedStrings) {
        if (reserved->WasStoredEnciphered()) {
            return true;
        }
    }
    return false;
}

// The package does not record its flavour; only the width of its enciphered text shows it.
json FlavourInfo(const CPackage& package)
{
    const unsigned size = package.GetEvidentWideCharSize();
    if (size == 2 || size == 4) {
        return json{
            {"value", size == 4 ? "mac" : "windows"}, {"inferred", true}, {"from", "ciphertexts"}};
    }
    return json{{"value", "unknown"},
                {"inferred", false},
                {"from", nullptr},
                {"why", HasStoredCiphertext(package)
                            ? "no enciphered variable tells the two flavours apart"
                            : "no enciphered variables"}};
}

void DescribeImages(const CPackage& package, json& info)
{
    info["splashImage"] =
        ImageInfo("splashImage", package.m_pSplash, package.m_splashLength, package.m_splashSize,
                  package.m_splashOffset, KIV_SCRAMBLE_SPLASH);
    info["trayIconImage"] =
        ImageInfo("trayIconImage", package.m_pTrayIcon, package.m_trayIconLength,
                  package.m_trayIconSize, package.m_trayIconOffset, KIV_SCRAMBLE_ICON);
}

void FormatValue(std::ostringstream& out, const json& value, const std::string& indent);

void FormatObject(std::ostringstream& out, const json& object, const std::string& indent)
{
    for (const auto& item : object.items()) {
        const json& value = item.value();
        out << indent << item.key() << ":";
        if (item.key() == "flavour" && value.is_object()) {
            out << " " << value["value"].get<std::string>() << " ("
                << (value["inferred"].get<bool>()
                        ? "inferred from the " + value["from"].get<std::string>()
                        : value["why"].get<std::string>())
                << ")\n";
        } else if (value.is_object() && !value.empty()) {
            out << "\n";
            FormatObject(out, value, indent + "  ");
        } else if (value.is_array() && !value.empty() && value.front().is_structured()) {
            out << "\n";
            for (std::size_t i = 0; i < value.size(); ++i) {
                out << indent << "  [" << i << "]\n";
                FormatValue(out, value[i], indent + "    ");
            }
        } else {
            out << " " << (value.is_null() ? "(none)" : Dump(value)) << "\n";
        }
    }
}

void FormatValue(std::ostringstream& out, const json& value, const std::string& indent)
{
    if (value.is_object()) {
        FormatObject(out, value, indent);
    } else {
        out << indent << Dump(value) << "\n";
    }
}

} // namespace

json DescribePackage(const CPackage& package, const PackageOrigin& origin, bool showSecrets)
{
    json info;
    info["file"] = origin.packageFile;
    info["layout"] = LayoutName(origin.layout);
    info["packageOffset"] = origin.packageOffset;
    info["packageBytes"] = origin.packageBytes;
    info["flavour"] = FlavourInfo(package);
    DescribeSettings(package, showSecrets, info);
    DescribeImages(package, info);

    info["forms"] = json::array();
    for (std::size_t i = 0; i < package.m_vPackageForms.size(); ++i) {
        info["forms"].push_back(FormInfo(*package.m_vPackageForms[i], i));
    }
    info["modules"] = json::array();
    for (std::size_t i = 0; i < package.m_vModules.size(); ++i) {
        json module{{"index", i}};
        module.update(BinaryInfo(*package.m_vModules[i]));
        info["modules"].push_back(module);
    }
    info["files"] = json::array();
    for (const auto& [name, binary] : package.m_mFiles) {
        json file{{"name", Utf8(name)}};
        file.update(BinaryInfo(*binary));
        info["files"].push_back(file);
    }
    info["globalVariables"] = Variables(package.m_mGlobalVars, showSecrets);
    info["secureVariables"] = Variables(package.m_mSecureVars, showSecrets);
    info["reservedStrings"] = json::array();
    for (const CEncryptedString* reserved : package.m_vReservedStrings) {
        info["reservedStrings"].push_back(showSecrets ? json(DecipherVariable(*reserved).utf8)
                                                      : json(kHiddenValue));
    }
    return info;
}

std::string FormatDescription(const json& description)
{
    std::ostringstream out;
    FormatObject(out, description, "");
    return out.str();
}

} // namespace kiv::kivpack
