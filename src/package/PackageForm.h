// One form record of the package: a window's settings and its movie.
#pragma once

#include "package/PackageEnums.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CFileView;
class CSysFile;
class CFileView;

class CPackageForm
{
public:
    CPackageForm() = default;
    ~CPackageForm();
    CPackageForm(const CPackageForm&) = delete;
    CPackageForm& operator=(const CPackageForm&) = delete;

    // Frees the current buffers, then reads one form record; the first argument carries nothing.
    bool Read(unsigned, CSysFile& file);

    // Writes the unscrambled movie to strPath; the record keeps its scrambled copy.
    bool UnpackSWF(const std::wstring& strPath) const;
    // New buffers (array-allocated, the caller frees). False when there is nothing to unpack.
    bool UnpackSWFToRam(unsigned char** pp, int& length) const;
    // The unscrambled movie in pieces, without a copy of the whole of it.
    bool UnpackSWFTo(const std::function<bool(const unsigned char*, std::size_t)>& sink) const;
    // `count` unscrambled movie bytes from `offset` into `target`: a reader that hands a movie on
    // a piece at a time needs no buffer of its own. False when the range is not in the movie.
    bool UnpackSWFRange(std::size_t offset, unsigned char* target, std::size_t count) const;
    bool UnpackPreviewToRam(unsigned char** pp, int& length) const;
    // Unscrambles and inflates the mask to m_maskSize bytes.
    bool UnpackMaskToRam(unsigned char** pp, int& length) const;
    // Replaces the movie with the file strPath, read once: the bytes kept are the bytes checked.
    // Only a regular file that starts with an SWF header is taken; on failure the old movie is
    // already gone and strError says why.
    bool PackSWF(const std::wstring& strPath, std::string& strError);
    bool PackSWF(const std::wstring& strPath);

    // Byte 3 of the movie header, unscrambled on the fly; 0 when the movie is shorter than 4 bytes.
    int GetSWFVersion() const;
    // Stores `version` into byte 3, scrambled; does nothing without a movie header.
    void SetSWFVersion(int version);

    // Frees the movie, mask, preview and extra buffers.
    void Release();

    // The enumerated fields typed; a stored value no enumerator names compares unequal to all.
    kiv::package::EGeometryUnit GetSizeUnit() const
    {
        return static_cast<kiv::package::EGeometryUnit>(m_sizeUnit);
    }
    kiv::package::EGeometryUnit GetPositionUnit() const
    {
        return static_cast<kiv::package::EGeometryUnit>(m_positionUnit);
    }
    kiv::package::EWindowKind GetKind() const
    {
        return static_cast<kiv::package::EWindowKind>(m_kind);
    }
    kiv::package::EWindowStyle GetStyle() const
    {
        return static_cast<kiv::package::EWindowStyle>(m_style);
    }
    kiv::package::EStartState GetStartState() const
    {
        return static_cast<kiv::package::EStartState>(m_startState);
    }

    int m_recordVersion = 0; // as read, for inspection only
    std::wstring m_strName;
    bool m_bCentre = false;
    int m_x = 0;
    int m_y = 0;
    int m_sizeUnit = 0; // EGeometryUnit
    int m_width = 0;
    int m_height = 0;
    int m_kind = 0;  // EWindowKind
    int m_style = 0; // EWindowStyle
    bool m_bMaximiseButton = false;
    bool m_bMinimiseButton = false;
    bool m_bCloseButton = false;
    int m_startState = 0; // EStartState
    bool m_bScale = false;
    bool m_bKeepAspect = false;
    bool m_bVisible = false;
    bool m_bTopmost = false;
    int m_reserved1 = 0;
    int m_reserved2 = 0;
    int m_alpha = 0;
    int m_fadeDelay = 0;
    int m_fadeIn = 0;  // EFade
    int m_fadeOut = 0; // EFade
    std::wstring m_strReserved;
    bool m_bEscapeCloses = false;
    bool m_bAltF4Closes = false;
    unsigned char* m_pSwf = nullptr; // scrambled, as stored
    // Set while m_pSwf lies in the package file's mapping: read-only bytes that live as long as
    // the view.
    std::shared_ptr<CFileView> m_swfView;
    int m_swfLength = 0;
    int m_maskLength = 0; // stored (compressed) byte count
    int m_maskSize = 0;   // inflated byte count
    int m_maskOffset = 0; // where the field starts in the file, for messages
    unsigned char* m_pMask = nullptr;
    unsigned int m_backgroundColour = 0; // 0x00BBGGRR
    bool m_bHideCaption = true;
    int m_leftMouse = 0; // EMouseMode
    int m_middleMouse = 0;
    int m_rightMouse = 0;
    std::wstring m_strWindowTitle = L"form";
    int m_positionUnit = 0; // EGeometryUnit
    unsigned char* m_pPreview = nullptr;
    int m_previewLength = 0;
    unsigned char* m_pExtra = nullptr;
    int m_extraLength = 0;
    bool m_bClip = false;
    unsigned int m_clipColour = 0; // 0x00BBGGRR
    int m_clipWidth = 0;
    int m_clipHeight = 0;

private:
    void ReleaseSwf();
};
