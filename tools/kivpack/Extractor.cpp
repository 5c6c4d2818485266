#include "kivpack/Extractor.h"

#include "kivpack/SafeFileName.h"
#include "package/Package.h"
#include "package/PackageBinary.h"
#include "package/PackageForm.h"
#include "system/SysStringHelper.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace kiv::kivpack {
namespace {

namespace fs = std::filesystem;

struct ArrayDeleter
{
    void operator()(unsigned char* p) const { delete[] p; }
};
using UnpackedBytes = std::unique_ptr<unsigned char[], ArrayDeleter>;

std::string Utf8(const std::wstring& text)
{
    return CSysStringHelper::GetSingleton().ToUTF8(text);
}

// Image files carry no name in the package; the extension only helps whoever opens them.
const char* ImageExtension(const unsigned char* data, int length)
{
    auto startsWith = [&](std::initializer_list<unsigned char> magic) {
        if (length < static_cast<int>(magic.size())) {
            return false;
        }
        return std::equal(magic.begin(), magic.end(), data);
    };
    if (startsWith({0x89, 'P', 'N', 'G'})) {
        return ".png";
    }
    if (startsWith({'B', 'M'})) {
        return ".bmp";
    }
    if (startsWith({'G', 'I', 'F', '8'})) {
        return ".gif";
    }
    if (startsWith({0xFF, 0xD8, 0xFF})) {
        return ".jpg";
    }
    if (startsWith({0x00, 0x00, 0x01, 0x00})) {
        return ".ico";
    }
    return ".bin";
}

} // namespace

bool CExtractor::WriteFile(const std::string& relativeFolder, const std::string& name,
                           const unsigned char* data, int length, std::string& error)
{
    const fs::path folder = fs::u8path(m_strDirectory) / fs::u8path(relativeFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Two package names that sanitize alike must not overwrite each other.
    const std::string safe = SafeFileName(name);
    std::string unique = safe;
    auto relative = [&] { return (fs::u8path(relativeFolder) / fs::u8path(unique)).u8string(); };
    for (int n = 2; std::find(m_vWritten.begin(), m_vWritten.end(), relative()) != m_vWritten.end();
         ++n) {
        unique = safe + "~" + std::to_string(n);
    }
    const fs::path path = folder / fs::u8path(unique);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (length > 0) {
        out.write(reinterpret_cast<const char*>(data), length);
    }
    out.close();
    if (!out) {
        error = "cannot write " + path.u8string();
        return false;
    }
    m_vWritten.push_back(relative());
    return true;
}

bool CExtractor::Extract(const CPackage& package, const std::string& directory, std::string& error)
{
    m_strDirectory = directory;
    m_vWritten.clear();
    std::error_code ec;
    fs::create_directories(fs::u8path(directory), ec);
    if (!fs::is_directory(fs::u8path(directory), ec)) {
        error = "cannot create folder " + directory;
        return false;
    }

    for (std::size_t i = 0; i < package.m_vPackageForms.size(); ++i) {
        const CPackageForm& form = *package.m_vPackageForms[i];
        const std::string stem = "form" + std::to_string(i) + "-" + Utf8(form.m_strName);
        unsigned char* raw = nullptr;
        int length = 0;
        if (form.UnpackSWFToRam(&raw, length)) {
            UnpackedBytes movie(raw);
            if (!WriteFile("", stem + ".swf", movie.get(), length, error)) {
                return false;
            }
        }
        raw = nullptr;
        if (form.m_previewLength > 0 && form.UnpackPreviewToRam(&raw, length)) {
            UnpackedBytes preview(raw);
            if (!WriteFile("", stem + "-preview.swf", preview.get(), length, error)) {
                return false;
            }
        }
        raw = nullptr;
        if (form.m_maskLength > 0 && form.UnpackMaskToRam(&raw, length)) {
            UnpackedBytes mask(raw);
            if (!WriteFile("", stem + "-mask" + ImageExtension(mask.get(), length), mask.get(),
                           length, error)) {
                return false;
            }
        }
    }

    for (const auto& [name, binary] : package.m_mFiles) {
        unsigned char* raw = nullptr;
        int length = 0;
        UnpackedBytes bytes(binary->UnPackDataAndDecrypt(&raw, length) ? raw : nullptr);
        if (!WriteFile("files", Utf8(name), bytes.get(), bytes ? length : 0, error)) {
            return false;
        }
    }
    for (std::size_t i = 0; i < package.m_vModules.size(); ++i) {
        unsigned char* raw = nullptr;
        int length = 0;
        const CPackageBinary& module = *package.m_vModules[i];
        UnpackedBytes bytes(module.UnPackDataAndDecrypt(&raw, length) ? raw : nullptr);
        if (!WriteFile("modules", "module" + std::to_string(i) + ".bin", bytes.get(),
                       bytes ? length : 0, error)) {
            return false;
        }
    }

    unsigned char* raw = nullptr;
    int length = 0;
    if (package.m_splashLength > 0 && package.UnpackSplashToRam(&raw, length)) {
        UnpackedBytes splash(raw);
        if (!WriteFile("", std::string("splash") + ImageExtension(splash.get(), length),
                       splash.get(), length, error)) {
            return false;
        }
    }
    raw = nullptr;
    if (package.m_trayIconLength > 0 && package.UnpackTrayIconToRam(&raw, length)) {
        UnpackedBytes tray(raw);
        if (!WriteFile("", std::string("trayicon") + ImageExtension(tray.get(), length), tray.get(),
                       length, error)) {
            return false;
        }
    }
    return true;
}

} // namespace kiv::kivpack
