// What the stand-in reads of a movie: the stage size from the SWF header and the stage colour
// from its background tag.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace kiv::standin {

struct SStage
{
    int version = 0;
    int width = 0;  // pixels
    int height = 0; // pixels
    COLORREF colour = RGB(255, 255, 255);
};

// False when the bytes are no SWF movie (plain or zlib-compressed).
bool ReadStage(const unsigned char* pData, std::size_t size, SStage& stage);
std::wstring DescribeStage(const SStage& stage);

} // namespace kiv::standin
