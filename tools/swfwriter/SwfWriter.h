// Assembles a SWF file tag by tag: header, frame RECT, frame rate and count, the tags, End.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::swf {

inline constexpr int kTwipsPerPixel = 20;

class CSwfWriter
{
public:
    CSwfWriter(int version, int widthPixels, int heightPixels, double frameRate);

    // Any tag; the body is written as given behind a short or long record header.
    void AddTag(std::uint16_t code, const std::vector<unsigned char>& body);
    void AddFileAttributes(std::uint32_t flags);
    void AddSetBackgroundColour(std::uint32_t rgb);
    void AddFrameLabel(const std::string& label);
    // A DoAction that pushes `text` and traces it.
    void AddTraceAction(const std::string& text);
    // A DefineShape of one solid rectangle (pixel coordinates) placed at `depth`.
    void AddRectangle(std::uint16_t shapeId, std::uint16_t depth, int x, int y, int width,
                      int height, std::uint32_t rgb);
    void ShowFrame();

    // Appends End and returns the whole file; "CWS" (zlib body) when `compress`, which needs
    // version 6 or later.
    bool Finish(bool compress, std::vector<unsigned char>& out, std::string& error);

    int Version() const { return m_version; }

private:
    int m_version;
    int m_widthTwips;
    int m_heightTwips;
    double m_frameRate;
    std::uint16_t m_frameCount = 0;
    std::vector<unsigned char> m_vTags;
};

} // namespace kiv::swf
