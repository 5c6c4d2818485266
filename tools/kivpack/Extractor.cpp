#include "kivpack/Extractor.h"

#include "kivpack/Inspector.h"
#include "kivpack/SafeFileName.h"
#include "package/BlobIo.h"
#include "package/Package.h"
#include "package/PackageBinary.h"
#include "package/PackageForm.h"
#include "system/FileBeneath.h"
#include "system/FormatConstants.h"
#include "system/SysStringHelper.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

bool CExtractor::WriteFile(const std::string& relativeFolder, const SName& name,
                           const SContent& content, std::string& error, std::string* writtenAs)
{
    const std::wstring folder = CSysStringHelper::GetSingleton().PathFromNative(m_strDirectory);

    // The file is opened at the first piece, when an image's kind is known from its bytes. It is
    // opened below the folder without following any link on the way: a link planted there, to a
    // file or to a folder, would otherwise take the write outside.
    std::FILE* out = nullptr;
    std::string relative;
    std::string reason;
    bool writeFailed = false;
    const auto open = [&](const unsigned char* head, std::size_t length) {
        const std::string wanted =
            name.image ? name.name + ImageExtension(head, static_cast<int>(length)) : name.name;
        const std::string unique = UniqueName(relativeFolder, wanted);
        relative = relativeFolder.empty() ? unique : relativeFolder + "/" + unique;
        const std::wstring wide = CSysStringHelper::GetSingleton().PathFromNative(relative);
        out = OpenForWritingBeneath(folder, wide, true, reason);
        return out != nullptr;
    };
    const kiv::package::InflateSink sink = [&](const unsigned char* data, std::size_t length) {
        if (out == nullptr && !open(data, length)) {
            writeFailed = true;
            return false;
        }
        if (std::fwrite(data, 1, length, out) != length) {
            reason = std::strerror(errno);
            writeFailed = true;
            return false;
        }
        return true;
    };

    std::string problem;
    bool produced = true;
    if (content.stored != nullptr && content.length > 0) {
        if (content.compressed) {
            produced = kiv::package::InflateScrambledTo(content.stored, content.length,
                                                        content.inflatedSize, content.addend, sink,
                                                        problem);
            if (!produced && !problem.empty()) {
                problem =
                    content.field + " at offset " + std::to_string(content.offset) + ": " + problem;
            }
        } else if (content.scrambled) {
            produced =
                kiv::package::UnscrambleTo(content.stored, content.length, content.addend, sink);
        } else {
            produced = sink(content.stored, static_cast<std::size_t>(content.length));
        }
    }
    if (out == nullptr && !writeFailed && produced && !open(nullptr, 0)) {
        writeFailed = true;
    }
    if (out != nullptr && std::fclose(out) != 0 && !writeFailed) {
        reason = std::strerror(errno);
        writeFailed = true;
    }
    const fs::path path = fs::u8path(m_strDirectory) / fs::u8path(relative);
    if (writeFailed) {
        error = "cannot write " + path.u8string() + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    if (!produced) {
        // A partly inflated image is no image; leave nothing that looks like one.
        if (!relative.empty()) {
            std::error_code ec;
            fs::remove(path, ec);
        }
        m_vProblems.push_back(problem);
        return true;
    }
    m_vWritten.push_back(relative);
    if (writtenAs != nullptr) {
        *writtenAs = relative;
    }
    return true;
}

bool CExtractor::Extract(const CPackage& package, const std::string& directory, std::string& error)
{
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

    const auto scrambled = [](const unsigned char* stored, int length, std::uint8_t addend) {
        SContent content;
        content.stored = stored;
        content.length = length;
        content.addend = addend;
        return content;
    };
    const auto compressed = [](const std::string& field, const unsigned char* stored,
                               int storedLength, int size, int offset, std::uint8_t addend) {
        SContent content;
        content.stored = stored;
        content.length = storedLength;
        content.addend = addend;
        content.compressed = true;
        content.inflatedSize = size;
        content.field = field;
        content.offset = offset;
        return content;
    };
    const auto fixed = [](const std::string& name) { return SName{name, false}; };
    const auto image = [](const std::string& stem) { return SName{stem, true}; };

    m_files = SExtractedFiles{};
    m_files.forms.resize(package.m_vPackageForms.size());
    for (std::size_t i = 0; i < package.m_vPackageForms.size(); ++i) {
        const CPackageForm& form = *package.m_vPackageForms[i];
        SExtractedFiles::SForm& paths = m_files.forms[i];
        const std::string stem = "form" + std::to_string(i) + "-" + Utf8(form.m_strName);
        if (form.m_pSwf != nullptr && form.m_swfLength > 0 &&
            !WriteFile("", fixed(stem + ".swf"),
                       scrambled(form.m_pSwf, form.m_swfLength, KIV_SCRAMBLE_SWF), error,
                       &paths.movie)) {
            return false;
        }
        if (form.m_pPreview != nullptr && form.m_previewLength > 0 &&
            !WriteFile("", fixed(stem + "-preview.swf"),
                       scrambled(form.m_pPreview, form.m_previewLength, KIV_SCRAMBLE_SWF), error,
                       &paths.preview)) {
            return false;
        }
        if (form.m_pMask != nullptr && form.m_maskLength > 0 &&
            !WriteFile("", image(stem + "-mask"),
                       compressed("forms[" + std::to_string(i) + "].mask", form.m_pMask,
                                  form.m_maskLength, form.m_maskSize, form.m_maskOffset,
                                  KIV_SCRAMBLE_SWF),
                       error, &paths.mask)) {
            return false;
        }
        // Bytes kept with the form that the runtime never reads.
        if (form.m_pExtra != nullptr && form.m_extraLength > 0 &&
            !WriteFile("", fixed(stem + "-extra.bin"),
                       scrambled(form.m_pExtra, form.m_extraLength, KIV_SCRAMBLE_SWF), error,
                       &paths.extra)) {
            return false;
        }
    }

    for (const auto& [name, binary] : package.m_mFiles) {
        std::string path;
        if (!WriteFile("files", fixed(Utf8(name)),
                       scrambled(binary->m_pData, binary->m_length, KIV_SCRAMBLE_BINARY), error,
                       &path)) {
            return false;
        }
        m_files.files.emplace_back(Utf8(name), path);
    }
    for (std::size_t i = 0; i < package.m_vModules.size(); ++i) {
        const CPackageBinary& module = *package.m_vModules[i];
        m_files.modules.emplace_back();
        if (!WriteFile("modules", fixed("module" + std::to_string(i) + ".bin"),
                       scrambled(module.m_pData, module.m_length, KIV_SCRAMBLE_BINARY), error,
                       &m_files.modules.back())) {
            return false;
        }
    }

    if (package.m_pSplash != nullptr && package.m_splashLength > 0 &&
        !WriteFile("", image("splash"),
                   compressed("splashImage", package.m_pSplash, package.m_splashLength,
                              package.m_splashSize, package.m_splashOffset, KIV_SCRAMBLE_SPLASH),
                   error, &m_files.splash)) {
        return false;
    }
    if (package.m_pTrayIcon != nullptr && package.m_trayIconLength > 0 &&
        !WriteFile("", image("trayicon"),
                   compressed("trayIconImage", package.m_pTrayIcon, package.m_trayIconLength,
                              package.m_trayIconSize, package.m_trayIconOffset, KIV_SCRAMBLE_ICON),
                   error, &m_files.trayIcon)) {
        return false;
    }
    return true;
}

bool CExtractor::WriteManifest(const CPackage& package, bool showSecrets, std::string& error)
{
    const nlohmann::ordered_json manifest =
        ManifestFor(DescribePackage(package, PackageOrigin{}, showSecrets), m_files, showSecrets);
    const std::string text =
        manifest.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    SContent content;
    content.stored = reinterpret_cast<const unsigned char*>(text.data());
    content.length = static_cast<int>(text.size());
    content.scrambled = false;
    return WriteFile("", SName{"manifest.json", false}, content, error);
}

} // namespace kiv::kivpack
