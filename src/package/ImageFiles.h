// Checks of the image files a package carries (splash, form mask: Windows bitmap files; tray
// icon: an icon file) before they reach the platform's loaders, so that a damaged image is
// passed over instead of being read past its end.
#pragma once

#include <cstddef>

namespace kiv::package {

// A "BM" file image whose headers agree with its length: a 40-byte or larger info header, a
// positive width, a height other than 0, one plane, a known bit depth, and the colour table and
// every row of pixels (uncompressed) inside the image.
bool IsUsableBitmapImage(const unsigned char* pImage, std::size_t size);
// The pixel size a usable bitmap image states; false for any other image.
bool BitmapImageSize(const unsigned char* pImage, std::size_t size, int& width, int& height);
// An icon file: the 6-byte header (0, type 1, at least one image) and every directory entry's
// image inside the file.
bool IsUsableIconImage(const unsigned char* pImage, std::size_t size);

} // namespace kiv::package
