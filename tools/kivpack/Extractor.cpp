#include "kivpack/Extractor.h"

#include "kivpack/SafeFileName.h"
#include "package/BlobIo.h"
#include "package/Package.h"
#include "package/PackageBinary.h"
#include "package/PackageForm.h"
#include "system/FormatConstants.h"
#include "system/SysStringHelper.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace kiv::kivpack {
namespace {

namespace fs = std::filesystem;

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

std::string CExtractor::UniqueName(const std::string& relativeFolder, const std::string& name)
{
    // Two package names that sanitize alike must not overwrite each other, and a name the file
    // system cannot take is shortened rather than stopping the extraction half-way; room is kept
    // for the "~n" that keeps shortened names apart.
    constexpr std::size_t kRoomForCounter = 8;
    const std::string safe = SafeFileName(name);
    const std::string stem = safe.size() > kMaxFileNameBytes
                                 ? ShortenedFileName(safe, kMaxFileNameBytes - kRoomForCounter)
                                 : safe;
    std::string unique = stem;
    auto relative = [&] { return (fs::u8path(relativeFolder) / fs::u8path(unique)).u8string(); };
    for (int n = 2; std::find(m_vWritten.begin(), m_vWritten.end(), relative()) != m_vWritten.end();
         ++n) {
        const std::size_t dot = stem.find_last_of('.');
        unique = stem.size() > kMaxFileNameBytes - kRoomForCounter && dot != std::string::npos
                     ? stem.substr(0, dot) + "~" + std::to_string(n) + stem.substr(dot)
                     : stem + "~" + std::to_string(n);
    }
    if (unique != safe && safe.size() > kMaxFileNameBytes) {
        m_vRenamed.push_back((fs::u8path(relativeFolder) / fs::u8path(safe)).u8string() +
                             ": name too long for the file system, written as " + relative());
    }
    return unique;
}

bool CExtractor::WriteFile(const std::string& relativeFolder, const Namer& name,
                           const Producer& produce, std::string& error)
{
    const fs::path folder = fs::u8path(m_strDirectory) / fs::u8path(relativeFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);

    // The file is opened at the first piece, when an image's kind is known from its bytes.
    std::FILE* out = nullptr;
    fs::path path;
    std::string relative;
    bool writeFailed = false;
    const auto open = [&](const unsigned char* head, std::size_t length) {
        const std::string unique = UniqueName(relativeFolder, name(head, length));
        relative = (fs::u8path(relativeFolder) / fs::u8path(unique)).u8string();
        path = folder / fs::u8path(unique);
        out = std::fopen(path.c_str(), "wb");
        return out != nullptr;
    };
    const Sink sink = [&](const unsigned char* data, std::size_t length) {
        if (out == nullptr && !open(data, length)) {
            writeFailed = true;
            return false;
        }
        if (std::fwrite(data, 1, length, out) != length) {
            writeFailed = true;
            return false;
        }
        return true;
    };
    std::string problem;
    const bool produced = produce(sink, problem);
    if (out == nullptr && !writeFailed && produced && !open(nullptr, 0)) {
        writeFailed = true;
    }
    const bool closed = out == nullptr || std::fclose(out) == 0;
    if (writeFailed || !closed) {
        error = "cannot write " + (path.empty() ? folder.u8string() : path.u8string());
        return false;
    }
    if (!produced) {
        // A partly inflated image is no image; leave nothing that looks like one.
        if (!path.empty()) {
            fs::remove(path, ec);
        }
        m_vProblems.push_back(problem);
        return true;
    }
    m_vWritten.push_back(relative);
    return true;
}

bool CExtractor::Extract(const CPackage& package, const std::string& directory, std::string& error)
{
    using kiv::package::InflateScrambledTo;
    using kiv::package::UnscrambleTo;
    m_strDirectory = directory;
    m_vWritten.clear();
    m_vProblems.clear();
    m_vRenamed.clear();
    std::error_code ec;
    fs::create_directories(fs::u8path(directory), ec);
    if (!fs::is_directory(fs::u8path(directory), ec)) {
        error = "cannot create folder " + directory;
        return false;
    }

    const auto fixed = [](std::string name) {
        return [name](const unsigned char*, std::size_t) { return name; };
    };
    const auto image = [](std::string stem) {
        return [stem](const unsigned char* head, std::size_t length) {
            return stem + ImageExtension(head, static_cast<int>(length));
        };
    };
    const auto scrambled = [](const unsigned char* stored, int length, std::uint8_t addend) {
        return [=](const Sink& sink, std::string& problem) {
            problem.clear();
            return UnscrambleTo(stored, length, addend, sink);
        };
    };
    const auto compressed = [](std::string field, const unsigned char* stored, int storedLength,
                               int size, int offset, std::uint8_t addend) {
        return [=](const Sink& sink, std::string& problem) {
            if (InflateScrambledTo(stored, storedLength, size, addend, sink, problem)) {
                return true;
            }
            if (!problem.empty()) {
                problem = field + " at offset " + std::to_string(offset) + ": " + problem;
            }
            return false;
        };
    };

    for (std::size_t i = 0; i < package.m_vPackageForms.size(); ++i) {
        const CPackageForm& form = *package.m_vPackageForms[i];
        const std::string stem = "form" + std::to_string(i) + "-" + Utf8(form.m_strName);
        if (form.m_pSwf != nullptr && form.m_swfLength > 0 &&
            !WriteFile("", fixed(stem + ".swf"),
                       scrambled(form.m_pSwf, form.m_swfLength, KIV_SCRAMBLE_SWF), error)) {
            return false;
        }
        if (form.m_pPreview != nullptr && form.m_previewLength > 0 &&
            !WriteFile("", fixed(stem + "-preview.swf"),
                       scrambled(form.m_pPreview, form.m_previewLength, KIV_SCRAMBLE_SWF), error)) {
            return false;
        }
        if (form.m_pMask != nullptr && form.m_maskLength > 0 &&
            !WriteFile("", image(stem + "-mask"),
                       compressed("forms[" + std::to_string(i) + "].mask", form.m_pMask,
                                  form.m_maskLength, form.m_maskSize, form.m_maskOffset,
                                  KIV_SCRAMBLE_SWF),
                       error)) {
            return false;
        }
    }

    for (const auto& [name, binary] : package.m_mFiles) {
        if (!WriteFile("files", fixed(Utf8(name)),
                       scrambled(binary->m_pData, binary->m_length, KIV_SCRAMBLE_BINARY), error)) {
            return false;
        }
    }
    for (std::size_t i = 0; i < package.m_vModules.size(); ++i) {
        const CPackageBinary& module = *package.m_vModules[i];
        if (!WriteFile("modules", fixed("module" + std::to_string(i) + ".bin"),
                       scrambled(module.m_pData, module.m_length, KIV_SCRAMBLE_BINARY), error)) {
            return false;
        }
    }

    if (package.m_pSplash != nullptr && package.m_splashLength > 0 &&
        !WriteFile("", image("splash"),
                   compressed("splashImage", package.m_pSplash, package.m_splashLength,
                              package.m_splashSize, package.m_splashOffset, KIV_SCRAMBLE_SPLASH),
                   error)) {
        return false;
    }
    if (package.m_pTrayIcon != nullptr && package.m_trayIconLength > 0 &&
        !WriteFile("", image("trayicon"),
                   compressed("trayIconImage", package.m_pTrayIcon, package.m_trayIconLength,
                              package.m_trayIconSize, package.m_trayIconOffset, KIV_SCRAMBLE_ICON),
                   error)) {
        return false;
    }
    return true;
}

} // namespace kiv::kivpack
