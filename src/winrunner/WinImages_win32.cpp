/*
 * Turns a "BM" file image into a screen-compatible bitmap and builds a window region from a
 * bitmap's non-black pixels. RegionFromBitmap reads the pixels as 32-bit top-down rows and finds
 * each run of non-black pixels in a row. It feeds each run to CRegionBuilder as a rectangle one
 * pixel high. The builder batches the rectangles into ExtCreateRegion calls and ORs each resulting
 * part into one region, which Take hands to the caller.
 */
#include "winrunner/WinImages.h"

#include <cstring>

namespace kiv::winrunner {
namespace {

// The rectangle vector grows in steps of 100 entries rather than by doubling.
constexpr DWORD kGrowBy = 100;
// This caps the rectangles passed to a single ExtCreateRegion call; each full batch becomes a
// region part straight away.
constexpr DWORD kRectsPerRegion = 2000;

// Rectangles gathered for ExtCreateRegion, turned into a region every kRectsPerRegion.
class CRegionBuilder
{
public:
    // The offsets are applied in Flush as a translation transform, not added to each rectangle.
    CRegionBuilder(int offsetX, int offsetY) : m_offsetX(offsetX), m_offsetY(offsetY) {}
    // This deletes a region that Take never handed out, for example when the scan stops part way
    // through.
    ~CRegionBuilder()
    {
        if (m_hResult != nullptr) {
            DeleteObject(m_hResult);
        }
    }
    CRegionBuilder(const CRegionBuilder&) = delete;
    CRegionBuilder& operator=(const CRegionBuilder&) = delete;

    // The run covers columns left to right-1 on row top, so Add(3, 7, 10) stores the rectangle {3,
    // 7, 10, 8}.
    void Add(int left, int top, int right)
    {
        if (m_vRects.size() == m_vRects.capacity()) {
            m_vRects.reserve(m_vRects.size() + kGrowBy);
        }
        m_vRects.push_back({left, top, right, top + 1});
        if (m_vRects.size() == kRectsPerRegion) {
            Flush();
        }
    }
    // The caller owns the returned region. It is null when no rectangle was added or every batch
    // failed to become a region.
    HRGN Take()
    {
        Flush();
        HRGN h = m_hResult;
        m_hResult = nullptr;
        return h;
    }

private:
    // RGNDATA needs the header followed directly by the rectangles in one block. nRgnSize counts
    // only the rectangle bytes, and the bound is left empty.
    void Flush()
    {
        if (m_vRects.empty()) {
            return;
        }
        std::vector<unsigned char> vData(sizeof(RGNDATAHEADER) + m_vRects.size() * sizeof(RECT));
        auto* pHeader = reinterpret_cast<RGNDATAHEADER*>(vData.data());
        pHeader->dwSize = sizeof(RGNDATAHEADER);
        pHeader->iType = RDH_RECTANGLES;
        pHeader->nCount = static_cast<DWORD>(m_vRects.size());
        pHeader->nRgnSize = static_cast<DWORD>(m_vRects.size() * sizeof(RECT));
        SetRect(&pHeader->rcBound, 0, 0, 0, 0);
        std::memcpy(vData.data() + sizeof(RGNDATAHEADER), m_vRects.data(),
                    m_vRects.size() * sizeof(RECT));
        XFORM shift = {1, 0, 0, 1, static_cast<FLOAT>(m_offsetX), static_cast<FLOAT>(m_offsetY)};
        // The transform is passed only when there is a real shift. A batch that fails is dropped,
        // but its rectangles are still cleared.
        HRGN hPart = ExtCreateRegion(m_offsetX != 0 || m_offsetY != 0 ? &shift : nullptr,
                                     static_cast<DWORD>(vData.size()),
                                     reinterpret_cast<const RGNDATA*>(vData.data()));
        m_vRects.clear();
        if (hPart == nullptr) {
            return;
        }
        if (m_hResult == nullptr) {
            m_hResult = hPart;
        } else {
            // CombineRgn writes the union back into m_hResult, and the merged part is then freed.
            CombineRgn(m_hResult, m_hResult, hPart, RGN_OR);
            DeleteObject(hPart);
        }
    }

    int m_offsetX;
    int m_offsetY;
    std::vector<RECT> m_vRects;
    HRGN m_hResult = nullptr;
};

} // namespace

// The file is read in 64 KiB pieces until ReadFile fails or reports zero bytes. vBytes is cleared
// only after the file opened, so a false return leaves it untouched.
bool ReadWholeFile(const std::wstring& strPath, std::vector<unsigned char>& vBytes)
{
    HANDLE hFile = CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        return false;
    }
    vBytes.clear();
    unsigned char buffer[65536];
    DWORD read = 0;
    while (ReadFile(hFile, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        vBytes.insert(vBytes.end(), buffer, buffer + read);
    }
    CloseHandle(hFile);
    return true;
}

HBITMAP BitmapFromImage(const std::vector<unsigned char>& vImage)
{
    // The image must hold both headers and start with "BM". Any info header at least as large as
    // BITMAPINFOHEADER is accepted, and the pixel offset must lie inside the image.
    const std::size_t headers = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    if (vImage.size() < headers || vImage[0] != 'B' || vImage[1] != 'M') {
        return nullptr;
    }
    BITMAPFILEHEADER file;
    std::memcpy(&file, vImage.data(), sizeof file);
    const auto* pInfo = reinterpret_cast<const BITMAPINFO*>(vImage.data() + sizeof file);
    if (pInfo->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || file.bfOffBits >= vImage.size()) {
        return nullptr;
    }
    HDC hdc = GetDC(nullptr);
    // Using the screen's device context makes the result match the screen's format. The colour
    // table that follows the header comes from the image through pInfo.
    HBITMAP hBitmap = CreateDIBitmap(hdc, &pInfo->bmiHeader, CBM_INIT,
                                     vImage.data() + file.bfOffBits, pInfo, DIB_RGB_COLORS);
    ReleaseDC(nullptr, hdc);
    return hBitmap;
}

HRGN RegionFromBitmap(HBITMAP hBitmap, int offsetX, int offsetY)
{
    BITMAP bm = {};
    // A failed query or an empty bitmap gives no region.
    if (GetObjectW(hBitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
        return nullptr;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for top-down rows, so buffer row y is image row y counted from the
    // top, as the rectangles need.
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits per pixel every row is exactly bmWidth DWORDs with no padding, so row y starts at
    // y * bmWidth.
    std::vector<DWORD> vPixels(static_cast<std::size_t>(bm.bmWidth) * bm.bmHeight);
    HDC hdc = GetDC(nullptr);
    const int lines = GetDIBits(hdc, hBitmap, 0, static_cast<UINT>(bm.bmHeight), vPixels.data(),
                                &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, hdc);
    if (lines == 0) {
        return nullptr;
    }
    CRegionBuilder builder(offsetX, offsetY);
    for (int y = 0; y < bm.bmHeight; ++y) {
        const DWORD* pRow = vPixels.data() + static_cast<std::size_t>(y) * bm.bmWidth;
        int x = 0;
        while (x < bm.bmWidth) {
            // Only the low 24 colour bits are compared, so the top byte never matters. For
            // example, the row 0,0,5,5,0,7 gives the runs 2 to 3 and 5 to 5, added as Add(2, y, 4)
            // and Add(5, y, 6).
            while (x < bm.bmWidth && (pRow[x] & 0xFFFFFF) == 0) {
                ++x;
            }
            const int start = x;
            while (x < bm.bmWidth && (pRow[x] & 0xFFFFFF) != 0) {
                ++x;
            }
            if (x > start) {
                builder.Add(start, y, x);
            }
        }
    }
    return builder.Take();
}

} // namespace kiv::winrunner
