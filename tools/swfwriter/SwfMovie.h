// A small complete movie from a handful of settings; what kivswf and the tests make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::swf {

struct MovieSettings
{
    int version = 10;
    bool compress = false;
    int width = 550; // pixels
    int height = 400;
    double frameRate = 24.0;
    int frameCount = 1;
    std::uint32_t background = 0xFFFFFF; // 0xRRGGBB
    std::string frameLabel;              // on the first frame, when not empty
    std::string traceText;               // traced by a DoAction on the first frame
    bool rectangle = false;              // a centred rectangle half the stage in size
    std::uint32_t rectangleColour = 0x3366CC;
};

bool BuildMovie(const MovieSettings& settings, std::vector<unsigned char>& out, std::string& error);

} // namespace kiv::swf
