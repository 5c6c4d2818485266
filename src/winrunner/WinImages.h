// Window shapes from Windows bitmap images: a bitmap made from a file image, and the region of its
// pixels that are not pure black.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kiv::winrunner {

bool ReadWholeFile(const std::wstring& strPath, std::vector<unsigned char>& vBytes);
// A device-dependent bitmap of a "BM" file image; null for any other image.
HBITMAP BitmapFromImage(const std::vector<unsigned char>& vImage);
// Null when the bitmap has no pixel that is not black.
HRGN RegionFromBitmap(HBITMAP hBitmap, int offsetX, int offsetY);

} // namespace kiv::winrunner
