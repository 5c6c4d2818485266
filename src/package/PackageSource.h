// Plain description of a package to write: what the packaging tool collects from its manifest
// and what tests build by hand. Strings are UTF-8; images are raw files the writer compresses.
#pragma once

#include "encryption/EncryptedString.h"
#include "package/PackageEnums.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kiv::package {

// An image stored as given: deflated bytes and the inflated length to state, even when the two
// disagree. For packages that are wrong on purpose (tests, fuzz seeds); unused while empty.
struct StoredImage
{
    std::vector<unsigned char> deflated;
    int statedLength = 0;
};

// Enumerated fields hold the stored numbers of PackageEnums.h, so any number can be written.
struct FormSource
{
    int recordVersion = kNewestFormVersion; // fields newer than this version are not written
    std::string name;
    bool centre = false;
    int x = 0, y = 0, sizeUnit = 0, width = 550, height = 400, kind = 0, style = 0;
    bool maximiseButton = true, minimiseButton = true, closeButton = true;
    int startState = 0;
    bool scale = true, keepAspect = true, visible = true, topmost = false;
    int reserved1 = 0, reserved2 = 0, alpha = 255, fadeDelay = 0, fadeIn = 0, fadeOut = 0;
    std::string reserved;
    bool escapeCloses = false, altF4Closes = true;
    std::vector<unsigned char> swf;
    std::vector<unsigned char> mask;           // raw image, the writer compresses
    StoredImage storedMask;                    // written instead of `mask` when not empty
    std::uint32_t backgroundColour = 0xFFFFFF; // 0x00BBGGRR
    bool hideCaption = false;
    int leftMouse = 0, middleMouse = 0, rightMouse = 0;
    std::string windowTitle = "form";
    int positionUnit = 0;
    std::vector<unsigned char> preview, extra;
    bool clip = false;
    std::uint32_t clipColour = 0;
    int clipWidth = 0, clipHeight = 0;
};

struct BinarySource
{
    int recordVersion = 1;
    std::vector<unsigned char> data;
};

struct VariableSource
{
    std::string name;
    std::string value;
    // EStringRecordKind: Enciphered is stored as ciphertext for the target flavour, any other
    // value as a scrambled plain string.
    int kind = StoredValue(EStringRecordKind::Enciphered);
};

struct PackageSource
{
    int version = kNewestPackageVersion; // fields newer than this version are not written
    unsigned wideCharSize = 2;           // flavour of the ciphertexts: 2 Windows, 4 Mac
    int projectType = StoredValue(EProjectType::Application);
    std::string title, reserved1;
    bool trayIcon = false, taskbarButton = true, splash = false;
    std::string reserved2;
    int splashWidth = 0, splashHeight = 0, splashTime = 0;
    std::vector<FormSource> forms;
    std::vector<BinarySource> modules;
    std::vector<VariableSource> secureVars;
    std::vector<std::pair<std::string, BinarySource>> files;
    std::vector<VariableSource> reservedStrings;
    bool password = false;
    std::vector<unsigned char> splashImage, trayIconImage; // raw, the writer compresses
    StoredImage storedSplash, storedTrayIcon;              // written instead when not empty
    std::string passwordText;
    std::vector<VariableSource> globalVars;
    std::array<std::string, 7> texts;
    bool reserved = false;
};

} // namespace kiv::package
