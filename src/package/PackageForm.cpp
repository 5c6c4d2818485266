/*
 * Reads one form record and keeps its movie, mask, preview and extra blobs in scrambled form. The
 * movie either lives in the package file's mapping, with m_swfView holding it, or in an array the
 * form owns; the other blobs are always owned arrays. Unpack methods produce unscrambled copies
 * for a file, a streaming sink, a byte range or memory, and the mask is inflated as well. PackSWF
 * loads a movie from disk and scrambles it in place. The version byte is read and written
 * scrambled, using a key derived from the movie's length.
 */
#include "package/PackageForm.h"

#include "package/BlobIo.h"
#include "system/FileView.h"
#include "system/FormatConstants.h"
#include "system/SysFile.h"
#include "system/SysStringHelper.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kSwfVersionOffset = 3;
// Signature, version and the 32-bit length: what every movie starts with.
constexpr int kSwfHeaderSize = 8;

// Fewer than 8 bytes can never be a movie, even with a matching signature.
bool IsSwfHeader(const unsigned char* p, int length)
{
    if (length < kSwfHeaderSize) {
        return false;
    }
    // Uncompressed, zlib and LZMA movies.
    return (p[0] == 'F' || p[0] == 'C' || p[0] == 'Z') && p[1] == 'W' && p[2] == 'S';
}

// The key depends on the movie's length, so a version byte written for one length decodes wrongly
// under another.
std::uint8_t SwfVersionKey(int swfLength)
{
    return kiv::format::ScrambleKey(static_cast<std::uint32_t>(swfLength), kSwfVersionOffset,
                                    KIV_SCRAMBLE_SWF);
}

} // namespace

CPackageForm::~CPackageForm()
{
    Release();
}

bool CPackageForm::Read(unsigned, CSysFile& file)
{
    using kiv::package::ReadBlob;
    using kiv::package::ReadBytes;
    Release();

    if (!file.ReadInt(m_recordVersion)) {
        return false;
    }
    // Unlike the package version, the form version is not capped, so a newer form simply reads
    // every gated group.
    const int f = m_recordVersion;
    bool ok = file.ReadString(m_strName, true) && file.ReadBool(m_bCentre) && file.ReadInt(m_x) &&
              file.ReadInt(m_y) && file.ReadInt(m_sizeUnit) && file.ReadInt(m_width) &&
              file.ReadInt(m_height) && file.ReadInt(m_kind) && file.ReadInt(m_style) &&
              file.ReadBool(m_bMaximiseButton) && file.ReadBool(m_bMinimiseButton) &&
              file.ReadBool(m_bCloseButton) && file.ReadInt(m_startState) &&
              file.ReadBool(m_bScale) && file.ReadBool(m_bKeepAspect) &&
              file.ReadBool(m_bVisible) && file.ReadBool(m_bTopmost) && file.ReadInt(m_reserved1) &&
              file.ReadInt(m_reserved2) && file.ReadInt(m_alpha) && file.ReadInt(m_fadeDelay) &&
              file.ReadInt(m_fadeIn) && file.ReadInt(m_fadeOut) &&
              file.ReadString(m_strReserved, true) && file.ReadBool(m_bEscapeCloses) &&
              file.ReadBool(m_bAltF4Closes) && ReadBlob(file, m_pSwf, m_swfLength, m_swfView);
    if (ok && f > 1) {
        // The mask offset is recorded before its two counts, for messages about the field.
        m_maskOffset = file.Seek(0, CSysFile::KIV_SEEK_CURRENT);
        ok = file.ReadInt(m_maskLength) && file.ReadInt(m_maskSize);
        if (ok && m_maskLength > 0) {
            ok = ReadBytes(file, m_maskLength, m_pMask);
        }
        // With no mask bytes, or a failed read, the length is zeroed, while m_maskSize keeps what
        // was read.
        if (m_pMask == nullptr) {
            m_maskLength = 0;
        }
    }
    if (ok && f > 2) {
        ok = file.ReadUInt(m_backgroundColour);
    }
    if (ok && f > 3) {
        ok = file.ReadBool(m_bHideCaption);
    }
    if (ok && f > 4) {
        ok = file.ReadInt(m_leftMouse) && file.ReadInt(m_middleMouse) && file.ReadInt(m_rightMouse);
    }
    if (ok && f > 5) {
        ok = file.ReadString(m_strWindowTitle, true);
    }
    if (ok && f > 6) {
        ok = file.ReadInt(m_positionUnit);
    }
    if (ok && f > 7) {
        // Preview and extra are read without a view, so they always sit in arrays of their own.
        ok = ReadBlob(file, m_pPreview, m_previewLength) && ReadBlob(file, m_pExtra, m_extraLength);
    }
    if (ok && f > 8) {
        ok = file.ReadBool(m_bClip) && file.ReadUInt(m_clipColour);
    }
    if (ok && f > 9) {
        ok = file.ReadInt(m_clipWidth) && file.ReadInt(m_clipHeight);
    }
    return ok;
}

bool CPackageForm::UnpackSWF(const std::wstring& strPath) const
{
    // The unique_ptr frees the copy after the write, whether the write succeeds or fails.
    std::unique_ptr<unsigned char[]> movie(
        kiv::package::UnscrambledCopy(m_pSwf, m_swfLength, KIV_SCRAMBLE_SWF, m_swfView.get()));
    if (!movie) {
        return false;
    }
    return CSysFile::WriteFromRamToDisk(strPath, movie.get(), m_swfLength);
}

bool CPackageForm::UnpackSWFTo(
    const std::function<bool(const unsigned char*, std::size_t)>& sink) const
{
    // A form without a movie has nothing to unpack, as for UnpackSWFToRam.
    if (m_pSwf == nullptr || m_swfLength <= 0) {
        return false;
    }
    return kiv::package::UnscrambleTo(m_pSwf, m_swfLength, KIV_SCRAMBLE_SWF, sink, m_swfView.get());
}

bool CPackageForm::UnpackSWFRange(std::size_t offset, unsigned char* target,
                                  std::size_t count) const
{
    // The range must lie inside the movie: with a length of 100, offset 90 and count 10 pass,
    // while count 11 fails. Checking offset first keeps the subtraction from wrapping.
    if (m_pSwf == nullptr || m_swfLength <= 0 || (target == nullptr && count > 0) ||
        offset > static_cast<std::size_t>(m_swfLength) ||
        count > static_cast<std::size_t>(m_swfLength) - offset) {
        return false;
    }
    // Read once, a movie in the package's mapping comes far faster from its file than through the
    // mapping's page faults.
    return kiv::package::UnscrambleRange(
        m_pSwf, static_cast<std::uint32_t>(m_swfLength), static_cast<std::uint32_t>(offset),
        static_cast<std::uint32_t>(count), KIV_SCRAMBLE_SWF, m_swfView.get(), target);
}

bool CPackageForm::UnpackSWFToRam(unsigned char** pp, int& length) const
{
    unsigned char* movie =
        kiv::package::UnscrambledCopy(m_pSwf, m_swfLength, KIV_SCRAMBLE_SWF, m_swfView.get());
    // The copy is freed when the caller gave nowhere to put it.
    if (pp == nullptr || movie == nullptr) {
        delete[] movie;
        return false;
    }
    *pp = movie;
    length = m_swfLength;
    return true;
}

bool CPackageForm::UnpackPreviewToRam(unsigned char** pp, int& length) const
{
    // The preview uses the movie's scramble key and never a view.
    unsigned char* movie =
        kiv::package::UnscrambledCopy(m_pPreview, m_previewLength, KIV_SCRAMBLE_SWF);
    if (pp == nullptr || movie == nullptr) {
        delete[] movie;
        return false;
    }
    *pp = movie;
    length = m_previewLength;
    return true;
}

bool CPackageForm::UnpackMaskToRam(unsigned char** pp, int& length) const
{
    // The mask is scrambled with the movie's key and stored compressed, so it is both unscrambled
    // and inflated.
    return kiv::package::InflateScrambled(m_pMask, m_maskLength, m_maskSize, KIV_SCRAMBLE_SWF, pp,
                                          length);
}

bool CPackageForm::PackSWF(const std::wstring& strPath, std::string& strError)
{
    // Any earlier movie is dropped first, so a failure leaves the form with no movie at all.
    ReleaseSwf();
    m_swfLength = 0;
    unsigned char* movie = nullptr;
    int length = 0;
    if (!CSysFile::ReadRegularFileToRam(strPath, &movie, length, strError)) {
        return false;
    }
    if (!IsSwfHeader(movie, length)) {
        delete[] movie;
        strError = CSysStringHelper::GetSingleton().ToUTF8(strPath) +
                   " is not a Flash movie (no FWS, CWS or ZWS header)";
        return false;
    }
    // Scrambled in place; the buffer then belongs to the form, with no view.
    kiv::format::ScrambleBytes(movie, static_cast<std::uint32_t>(length), KIV_SCRAMBLE_SWF);
    m_pSwf = movie;
    m_swfLength = length;
    return true;
}

// Same as the two-argument form, with the error text discarded.
bool CPackageForm::PackSWF(const std::wstring& strPath)
{
    std::string strError;
    return PackSWF(strPath, strError);
}

int CPackageForm::GetSWFVersion() const
{
    if (m_pSwf == nullptr || m_swfLength <= kSwfVersionOffset) {
        return 0;
    }
    // Bytes in the file's view are read from the file, which may have been cut short since.
    unsigned char stored = 0;
    // Without a view the byte is read straight from m_pSwf; with one it goes through CopyOut, and
    // a failed copy yields 0.
    if (!m_swfView) {
        stored = m_pSwf[kSwfVersionOffset];
    } else if (!m_swfView->CopyOut(m_pSwf + kSwfVersionOffset, 1, &stored)) {
        return 0;
    }
    // XOR with the length-derived key undoes the scrambling of this single byte.
    return stored ^ SwfVersionKey(m_swfLength);
}

void CPackageForm::SetSWFVersion(int version)
{
    if (m_pSwf == nullptr || m_swfLength <= kSwfVersionOffset) {
        return;
    }
    // Bytes in the mapping are copied into a buffer the form owns before any write. If the copy
    // fails, the version is left unchanged.
    if (m_swfView) {
        // The file's bytes are shared and read-only: the movie takes a copy of its own first.
        const auto size = static_cast<std::size_t>(m_swfLength);
        unsigned char* own = new (std::nothrow) unsigned char[size];
        if (own == nullptr || !m_swfView->CopyOut(m_pSwf, size, own)) {
            delete[] own;
            return;
        }
        m_pSwf = own;
        m_swfView.reset();
    }
    // Stores the new version scrambled, the same way GetSWFVersion expects to undo it.
    m_pSwf[kSwfVersionOffset] =
        static_cast<unsigned char>(static_cast<std::uint8_t>(version) ^ SwfVersionKey(m_swfLength));
}

void CPackageForm::ReleaseSwf()
{
    // A movie in the mapping belongs to its view and is not deleted; dropping the view releases
    // it.
    if (!m_swfView) {
        delete[] m_pSwf;
    }
    m_pSwf = nullptr;
    m_swfView.reset();
    m_swfLength = 0;
}

void CPackageForm::Release()
{
    ReleaseSwf();
    // Mask, preview and extra are always owned arrays, so they are deleted unconditionally.
    delete[] m_pMask;
    delete[] m_pPreview;
    delete[] m_pExtra;
    m_pMask = m_pPreview = m_pExtra = nullptr;
    m_swfLength = m_maskLength = m_maskSize = m_maskOffset = m_previewLength = m_extraLength = 0;
}
