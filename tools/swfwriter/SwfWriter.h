// Assembles a SWF file tag by tag: header, frame RECT, frame rate and count, the tags, End.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kiv::swf {

inline constexpr int kTwipsPerPixel = 20;

enum class TagCode : std::uint16_t {
#define KIV_SWF_TAG(Name, Code) Name = (Code),
#include "swfwriter/Tags.def"
};

// The name of a known tag code, nullptr for others.
const char* TagName(std::uint16_t code);

// FileAttributes flags, each allowed from the version named.
inline constexpr std::uint32_t kFileUseNetwork = 0x01;    // 8: network access, not local files
inline constexpr std::uint32_t kFileActionScript3 = 0x08; // 9
inline constexpr std::uint32_t kFileHasMetadata = 0x10;   // 8: a Metadata tag follows
inline constexpr std::uint32_t kFileUseGpu = 0x20;        // 10
inline constexpr std::uint32_t kFileUseDirectBlit = 0x40; // 10

// The tags of one timeline: the movie's own or a sprite's.
class CSwfTagList
{
public:
    // Any tag; the body is written as given behind a short or long record header.
    void AddTag(std::uint16_t code, const std::vector<unsigned char>& body);
    void AddTag(TagCode code, const std::vector<unsigned char>& body);
    void AddFrameLabel(const std::string& label);
    // `actions` are complete action records, the closing zero byte included.
    void AddDoAction(const std::vector<unsigned char>& actions);
    // A DoAction that pushes `text` and traces it.
    void AddTraceAction(const std::string& text);
    void ShowFrame();

    std::uint16_t FrameCount() const { return m_frameCount; }
    const std::vector<unsigned char>& TagBytes() const { return m_vTags; }

private:
    std::uint16_t m_frameCount = 0;
    std::vector<unsigned char> m_vTags;
};

class CSwfWriter : public CSwfTagList
{
public:
    CSwfWriter(int version, int widthPixels, int heightPixels, double frameRate);

    // Must come first; Finish refuses it before version 8 and flags newer than the version.
    void AddFileAttributes(std::uint32_t flags);
    void AddSetBackgroundColour(std::uint32_t rgb);
    // A DefineShape of one solid rectangle (pixel coordinates) placed at `depth`.
    void AddRectangle(std::uint16_t shapeId, std::uint16_t depth, int x, int y, int width,
                      int height, std::uint32_t rgb);
    // A sprite whose timeline holds `timeline`'s tags, End appended; ids must be unique.
    void AddDefineSprite(std::uint16_t spriteId, const CSwfTagList& timeline);
    // Actions run once before the first frame that uses the sprite, which must be defined first.
    void AddDoInitAction(std::uint16_t spriteId, const std::vector<unsigned char>& actions);

    // Appends End and returns the whole file; "CWS" (zlib body) when `compress`, which needs
    // version 6 or later.
    bool Finish(bool compress, std::vector<unsigned char>& out, std::string& error);

    int Version() const { return m_version; }

private:
    bool CheckFileAttributes(std::string& error) const;

    int m_version;
    int m_widthTwips;
    int m_heightTwips;
    double m_frameRate;
    bool m_hasFileAttributes = false;
    std::uint32_t m_fileAttributes = 0;
    std::string m_error; // the first misuse, reported by Finish
    std::set<std::uint16_t> m_characterIds;
};

} // namespace kiv::swf
