#include "package/PackageWriter.h"

#include "package/BlobIo.h"

#include "encryption/EncryptedString.h"
#include "system/ConvertUTF.h"
#include "system/FormatConstants.h"
#include "system/SysFile.h"
#include "system/SystemErrorText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <zlib.h>

namespace kiv::package {

namespace {

// Movies are scrambled through a staging buffer of this size rather than copied whole.
constexpr std::size_t kWriteChunk = 1 << 20;

using Bytes = std::vector<unsigned char>;

bool IsEnciphered(const VariableSource& variable)
{
    return variable.kind == StoredValue(EStringRecordKind::Enciphered);
}

bool DecodeUtf8(const std::string& text, std::u32string& decoded)
{
    std::vector<UTF32> units(text.size());
    const auto* source = reinterpret_cast<const UTF8*>(text.data());
    UTF32* target = units.data();
    if (ConvertUTF8toUTF32(&source, source + text.size(), &target, target + units.size(),
                           strictConversion) != conversionOK) {
        return false;
    }
    decoded.assign(units.data(), target);
    return true;
}

bool Compress(const Bytes& raw, Bytes& compressed)
{
    compressed.clear();
    if (raw.empty()) {
        return true;
    }
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    compressed.resize(length);
    if (compress2(compressed.data(), &length, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    compressed.resize(length);
    return true;
}

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// Everything computed before the first byte is written, so a refused source writes nothing.
struct PreparedPackage
{
    std::vector<Bytes> masks;
    Bytes splash;
    Bytes trayIcon;
    std::vector<Bytes> secureVars, reservedStrings, globalVars; // only of enciphered records
    std::uint64_t blobBytes = 0;
};

class CPreparation
{
public:
    CPreparation(const PackageSource& source, std::string& error) : m_source(source), m_error(error)
    {}

    bool Run(PreparedPackage& prepared)
    {
        const int v = m_source.version;
        if (v < 1 || v > kNewestPackageVersion) {
            return Fail("package version " + std::to_string(v) + " is outside 1.." +
                        std::to_string(kNewestPackageVersion));
        }
        for (std::size_t i = 0; i < m_source.forms.size(); ++i) {
            if (!PrepareForm(i, prepared)) {
                return false;
            }
        }
        if (v > 1) {
            for (const BinarySource& module : m_source.modules) {
                if (!CountBlob(module.data, "extension module", prepared)) {
                    return false;
                }
            }
        }
        if (v > 2 &&
            !PrepareVariables(m_source.secureVars, "secure variable", prepared.secureVars)) {
            return false;
        }
        if (v > 3) {
            for (const auto& file : m_source.files) {
                if (!CountBlob(file.second.data, "library file " + Quoted(file.first), prepared)) {
                    return false;
                }
            }
        }
        if (v > 4 && !PrepareVariables(m_source.reservedStrings, "reserved string",
                                       prepared.reservedStrings)) {
            return false;
        }
        if (v > 5 && !PrepareImage(m_source.splashImage, m_source.storedSplash, "splash image",
                                   prepared.splash, prepared)) {
            return false;
        }
        if (v > 7 && !PrepareImage(m_source.trayIconImage, m_source.storedTrayIcon, "tray icon",
                                   prepared.trayIcon, prepared)) {
            return false;
        }
        if (v > 8 &&
            !PrepareVariables(m_source.globalVars, "global variable", prepared.globalVars)) {
            return false;
        }
        return true;
    }

private:
    bool Fail(const std::string& message)
    {
        m_error = message;
        return false;
    }

    bool CountBlob(const Bytes& data, const std::string& what, PreparedPackage& prepared)
    {
        if (data.size() > static_cast<std::size_t>(INT_MAX)) {
            return Fail(what + " is 2 GiB or larger");
        }
        prepared.blobBytes += data.size();
        return true;
    }

    bool PrepareImage(const Bytes& raw, const StoredImage& stored, const std::string& what,
                      Bytes& compressed, PreparedPackage& prepared)
    {
        if (!stored.deflated.empty()) {
            compressed = stored.deflated;
            return CountBlob(compressed, what, prepared);
        }
        if (raw.size() > static_cast<std::size_t>(kMaxInflatedImageBytes)) {
            return Fail(what + " is larger than the " +
                        std::to_string(kMaxInflatedImageBytes >> 20) + " MiB the runtime shows");
        }
        if (!Compress(raw, compressed)) {
            return Fail(what + " could not be compressed");
        }
        return CountBlob(compressed, what, prepared);
    }

    bool PrepareForm(std::size_t index, PreparedPackage& prepared)
    {
        const FormSource& form = m_source.forms[index];
        const std::string what = "form " + std::to_string(index) + " " + Quoted(form.name);
        if (form.recordVersion < 1 || form.recordVersion > kNewestFormVersion) {
            return Fail(what + ": record version " + std::to_string(form.recordVersion) +
                        " is outside 1.." + std::to_string(kNewestFormVersion));
        }
        prepared.masks.emplace_back();
        if (!CountBlob(form.swf, what + ": movie", prepared)) {
            return false;
        }
        if (form.recordVersion > 1 && !PrepareImage(form.mask, form.storedMask, what + ": mask",
                                                    prepared.masks.back(), prepared)) {
            return false;
        }
        if (form.recordVersion > 7 && (!CountBlob(form.preview, what + ": preview", prepared) ||
                                       !CountBlob(form.extra, what + ": extra data", prepared))) {
            return false;
        }
        return true;
    }

    bool PrepareVariables(const std::vector<VariableSource>& variables, const std::string& what,
                          std::vector<Bytes>& ciphers)
    {
        for (const VariableSource& variable : variables) {
            ciphers.emplace_back();
            if (!IsEnciphered(variable)) {
                continue;
            }
            const std::string name = what + " " + Quoted(variable.name);
            if (m_source.wideCharSize != 2 && m_source.wideCharSize != 4) {
                return Fail(name +
                            ": enciphered values need a wide-character size of 2 "
                            "(Windows) or 4 (Mac), not " +
                            std::to_string(m_source.wideCharSize));
            }
            std::u32string text;
            if (!DecodeUtf8(variable.value, text)) {
                return Fail(name + ": value is not valid UTF-8");
            }
            ciphers.back() = CEncryptedString::Encipher(text, m_source.wideCharSize);
            if (!text.empty() && ciphers.back().empty()) {
                return Fail(name + ": value could not be enciphered");
            }
        }
        return true;
    }

    const PackageSource& m_source;
    std::string& m_error;
};

// Writes primitives until the first failure and ignores everything after it, so a record reads
// as one straight sequence and is checked once at the end.
class CRecordWriter
{
public:
    CRecordWriter(CSysFile& out, const ProgressCallback& progress, std::uint64_t total)
        : m_out(out), m_progress(progress), m_total(total)
    {}

    bool Ok() const { return m_ok; }
    // errno of the first failed write.
    int SystemError() const { return m_systemError; }

    void Int(int value) { Note(m_ok && m_out.WriteInt(value)); }
    void UInt(std::uint32_t value) { Note(m_ok && m_out.WriteUInt(value)); }
    void Bool(bool value) { Note(m_ok && m_out.WriteBool(value)); }
    void String(const std::string& text) { Note(m_ok && m_out.WriteStringUTF8(text, true)); }

    void Blob(const Bytes& data, std::uint8_t addend)
    {
        Int(static_cast<int>(data.size()));
        ScrambledBytes(data, addend);
    }

    // Stored count, inflated count, bytes.
    void CompressedBlob(const Bytes& compressed, const Bytes& raw, const StoredImage& stored,
                        std::uint8_t addend)
    {
        const int stated =
            stored.deflated.empty() ? static_cast<int>(raw.size()) : stored.statedLength;
        Int(static_cast<int>(compressed.size()));
        Int(compressed.empty() ? 0 : stated);
        ScrambledBytes(compressed, addend);
    }

    void Variable(const VariableSource& variable, const Bytes& cipher)
    {
        Int(variable.kind);
        if (IsEnciphered(variable)) {
            Int(static_cast<int>(cipher.size()));
            RawBytes(cipher.data(), cipher.size());
        } else {
            String(variable.value);
        }
    }

    void Report()
    {
        if (m_progress) {
            m_progress(m_done, m_total);
        }
    }

private:
    void Note(bool ok)
    {
        if (m_ok && !ok) {
            m_systemError = errno;
        }
        m_ok = ok;
    }

    void RawBytes(const unsigned char* data, std::size_t length)
    {
        Note(m_ok && (length == 0 ||
                      m_out.Write(data, static_cast<int>(length)) == static_cast<int>(length)));
    }

    void ScrambledBytes(const Bytes& data, std::uint8_t addend)
    {
        const auto length = static_cast<std::uint32_t>(data.size());
        Bytes staging(std::min(data.size(), kWriteChunk));
        for (std::size_t offset = 0; m_ok && offset < data.size(); offset += staging.size()) {
            const std::size_t count = std::min(kWriteChunk, data.size() - offset);
            for (std::size_t i = 0; i < count; ++i) {
                staging[i] =
                    data[offset + i] ^
                    format::ScrambleKey(length, static_cast<std::uint32_t>(offset + i), addend);
            }
            RawBytes(staging.data(), count);
            m_done += count;
            Report();
        }
    }

    CSysFile& m_out;
    const ProgressCallback& m_progress;
    std::uint64_t m_total;
    std::uint64_t m_done = 0;
    bool m_ok = true;
    int m_systemError = 0;
};

void WriteForm(CRecordWriter& w, const FormSource& form, const Bytes& compressedMask)
{
    const int f = form.recordVersion;
    w.Int(f);
    w.String(form.name);
    w.Bool(form.centre);
    w.Int(form.x);
    w.Int(form.y);
    w.Int(form.sizeUnit);
    w.Int(form.width);
    w.Int(form.height);
    w.Int(form.kind);
    w.Int(form.style);
    w.Bool(form.maximiseButton);
    w.Bool(form.minimiseButton);
    w.Bool(form.closeButton);
    w.Int(form.startState);
    w.Bool(form.scale);
    w.Bool(form.keepAspect);
    w.Bool(form.visible);
    w.Bool(form.topmost);
    w.Int(form.reserved1);
    w.Int(form.reserved2);
    w.Int(form.alpha);
    w.Int(form.fadeDelay);
    w.Int(form.fadeIn);
    w.Int(form.fadeOut);
    w.String(form.reserved);
    w.Bool(form.escapeCloses);
    w.Bool(form.altF4Closes);
    w.Blob(form.swf, KIV_SCRAMBLE_SWF);
    if (f > 1) {
        w.CompressedBlob(compressedMask, form.mask, form.storedMask, KIV_SCRAMBLE_SWF);
    }
    if (f > 2) {
        w.UInt(form.backgroundColour);
    }
    if (f > 3) {
        w.Bool(form.hideCaption);
    }
    if (f > 4) {
        w.Int(form.leftMouse);
        w.Int(form.middleMouse);
        w.Int(form.rightMouse);
    }
    if (f > 5) {
        w.String(form.windowTitle);
    }
    if (f > 6) {
        w.Int(form.positionUnit);
    }
    if (f > 7) {
        w.Blob(form.preview, KIV_SCRAMBLE_SWF);
        w.Blob(form.extra, KIV_SCRAMBLE_SWF);
    }
    if (f > 8) {
        w.Bool(form.clip);
        w.UInt(form.clipColour);
    }
    if (f > 9) {
        w.Int(form.clipWidth);
        w.Int(form.clipHeight);
    }
}

void WriteBinary(CRecordWriter& w, const BinarySource& binary)
{
    w.Int(binary.recordVersion);
    w.Blob(binary.data, KIV_SCRAMBLE_BINARY);
}

void WriteVariables(CRecordWriter& w, const std::vector<VariableSource>& variables,
                    const std::vector<Bytes>& ciphers, bool named)
{
    w.Int(static_cast<int>(variables.size()));
    for (std::size_t i = 0; i < variables.size(); ++i) {
        if (named) {
            w.String(variables[i].name);
        }
        w.Variable(variables[i], ciphers[i]);
    }
}

} // namespace

bool CPackageWriter::Write(const PackageSource& source, CSysFile& out, std::string& error,
                           const ProgressCallback& progress)
{
    PreparedPackage prepared;
    if (!CPreparation(source, error).Run(prepared)) {
        return false;
    }
    errno = 0;
    CRecordWriter w(out, progress, prepared.blobBytes);
    w.Report();

    const int v = source.version;
    w.Int(v);
    w.Int(source.projectType);
    w.String(source.title);
    w.String(source.reserved1);
    w.Bool(source.trayIcon);
    w.Bool(source.taskbarButton);
    w.Bool(source.splash);
    w.String(source.reserved2);
    w.Int(source.splashWidth);
    w.Int(source.splashHeight);
    w.Int(source.splashTime);
    w.Int(static_cast<int>(source.forms.size()));
    for (std::size_t i = 0; i < source.forms.size(); ++i) {
        WriteForm(w, source.forms[i], prepared.masks[i]);
    }
    if (v > 1) {
        w.Int(static_cast<int>(source.modules.size()));
        for (const BinarySource& module : source.modules) {
            WriteBinary(w, module);
        }
    }
    if (v > 2) {
        WriteVariables(w, source.secureVars, prepared.secureVars, true);
    }
    if (v > 3) {
        w.Int(static_cast<int>(source.files.size()));
        for (const auto& file : source.files) {
            w.String(file.first);
            WriteBinary(w, file.second);
        }
    }
    if (v > 4) {
        WriteVariables(w, source.reservedStrings, prepared.reservedStrings, false);
        // Fields the runtime never consults; written as zeros.
        for (int i = 0; i < 4; ++i) {
            w.Int(0);
        }
        w.Bool(false);
        w.String(std::string());
        w.Bool(source.password);
        w.Int(0);
    }
    if (v > 5) {
        w.CompressedBlob(prepared.splash, source.splashImage, source.storedSplash,
                         KIV_SCRAMBLE_SPLASH);
    }
    if (v > 6) {
        w.String(source.passwordText);
    }
    if (v > 7) {
        w.CompressedBlob(prepared.trayIcon, source.trayIconImage, source.storedTrayIcon,
                         KIV_SCRAMBLE_ICON);
    }
    if (v > 8) {
        WriteVariables(w, source.globalVars, prepared.globalVars, true);
    }
    if (v > 9) {
        for (const std::string& text : source.texts) {
            w.String(text);
        }
    }
    if (v > 10) {
        w.Bool(source.reserved);
    }
    if (!w.Ok()) {
        error = "cannot write the package: " + SystemErrorText(w.SystemError());
        errno = w.SystemError();
        return false;
    }
    w.Report();
    return true;
}

} // namespace kiv::package
