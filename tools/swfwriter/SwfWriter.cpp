#include "swfwriter/SwfWriter.h"

#include "swfwriter/BitWriter.h"

#include <zlib.h>

#include <cmath>

namespace kiv::swf {
namespace {

constexpr unsigned char kActionPush = 0x96;
constexpr unsigned char kActionTrace = 0x26;
constexpr unsigned char kPushTypeString = 0;
constexpr std::size_t kHeaderBytes = 8;
constexpr int kFirstVersionWithFileAttributes = 8;

struct FileAttributeRule
{
    std::uint32_t flag;
    int firstVersion;
    const char* name;
};

constexpr FileAttributeRule kFileAttributeRules[] = {
    {kFileUseNetwork, 8, "UseNetwork"},        {kFileHasMetadata, 8, "HasMetadata"},
    {kFileActionScript3, 9, "ActionScript3"},  {kFileUseGpu, 10, "UseGPU"},
    {kFileUseDirectBlit, 10, "UseDirectBlit"},
};

void PutU16(std::vector<unsigned char>& out, std::uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void PutU32(std::vector<unsigned char>& out, std::uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutRgb(std::vector<unsigned char>& out, std::uint32_t rgb)
{
    out.push_back(static_cast<unsigned char>((rgb >> 16) & 0xFF));
    out.push_back(static_cast<unsigned char>((rgb >> 8) & 0xFF));
    out.push_back(static_cast<unsigned char>(rgb & 0xFF));
}

void PutString(std::vector<unsigned char>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

unsigned BitsForAll(std::initializer_list<std::int32_t> values)
{
    unsigned bits = 1;
    for (std::int32_t value : values) {
        bits = std::max(bits, CBitWriter::SignedBitsFor(value));
    }
    return bits;
}

void WriteRect(CBitWriter& bits, std::int32_t xMin, std::int32_t xMax, std::int32_t yMin,
               std::int32_t yMax)
{
    unsigned size = BitsForAll({xMin, xMax, yMin, yMax});
    bits.WriteUnsigned(size, 5);
    for (std::int32_t value : {xMin, xMax, yMin, yMax}) {
        bits.WriteSigned(value, size);
    }
}

void WriteStraightEdge(CBitWriter& bits, std::int32_t dx, std::int32_t dy)
{
    bits.WriteUnsigned(1, 1); // edge record
    bits.WriteUnsigned(1, 1); // straight
    const bool vertical = dx == 0;
    unsigned size = std::max(2U, BitsForAll({vertical ? dy : dx}));
    bits.WriteUnsigned(size - 2, 4);
    bits.WriteUnsigned(0, 1); // not a general line: horizontal or vertical only
    bits.WriteUnsigned(vertical ? 1 : 0, 1);
    bits.WriteSigned(vertical ? dy : dx, size);
}

bool Deflate(const std::vector<unsigned char>& in, std::vector<unsigned char>& out)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    out.resize(size);
    if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    out.resize(size);
    return true;
}

} // namespace

const char* TagName(std::uint16_t code)
{
    switch (static_cast<TagCode>(code)) {
#define KIV_SWF_TAG(Name, Code)                                                                    \
    case TagCode::Name:                                                                            \
        return #Name;
#include "swfwriter/Tags.def"
    }
    return nullptr;
}

void CSwfTagList::AddTag(std::uint16_t code, const std::vector<unsigned char>& body)
{
    constexpr std::size_t kLongLength = 0x3F;
    const std::uint32_t codeBits = static_cast<std::uint32_t>(code) << 6;
    if (body.size() < kLongLength) {
        PutU16(m_vTags, codeBits | static_cast<std::uint32_t>(body.size()));
    } else {
        PutU16(m_vTags, codeBits | kLongLength);
        PutU32(m_vTags, static_cast<std::uint32_t>(body.size()));
    }
    m_vTags.insert(m_vTags.end(), body.begin(), body.end());
}

void CSwfTagList::AddTag(TagCode code, const std::vector<unsigned char>& body)
{
    AddTag(static_cast<std::uint16_t>(code), body);
}

void CSwfTagList::AddFrameLabel(const std::string& label)
{
    std::vector<unsigned char> body;
    PutString(body, label);
    AddTag(TagCode::FrameLabel, body);
}

void CSwfTagList::AddDoAction(const std::vector<unsigned char>& actions)
{
    AddTag(TagCode::DoAction, actions);
}

void CSwfTagList::AddTraceAction(const std::string& text)
{
    std::vector<unsigned char> body;
    body.push_back(kActionPush);
    PutU16(body, static_cast<std::uint32_t>(text.size() + 2));
    body.push_back(kPushTypeString);
    PutString(body, text);
    body.push_back(kActionTrace);
    body.push_back(0); // end of actions
    AddTag(TagCode::DoAction, body);
}

void CSwfTagList::ShowFrame()
{
    AddTag(TagCode::ShowFrame, {});
    ++m_frameCount;
}

CSwfWriter::CSwfWriter(int version, int widthPixels, int heightPixels, double frameRate)
    : m_version(version), m_widthTwips(widthPixels * kTwipsPerPixel),
      m_heightTwips(heightPixels * kTwipsPerPixel), m_frameRate(frameRate)
{}

void CSwfWriter::AddFileAttributes(std::uint32_t flags)
{
    // Players look for it only as the very first tag.
    if (!TagBytes().empty() && m_error.empty()) {
        m_error = "FileAttributes must be the first tag";
    }
    m_hasFileAttributes = true;
    m_fileAttributes = flags;
    std::vector<unsigned char> body;
    PutU32(body, flags);
    AddTag(TagCode::FileAttributes, body);
}

void CSwfWriter::AddSetBackgroundColour(std::uint32_t rgb)
{
    std::vector<unsigned char> body;
    PutRgb(body, rgb);
    AddTag(TagCode::SetBackgroundColor, body);
}

void CSwfWriter::AddDefineSprite(std::uint16_t spriteId, const CSwfTagList& timeline)
{
    if (!m_characterIds.insert(spriteId).second && m_error.empty()) {
        m_error = "character id " + std::to_string(spriteId) + " defined twice";
    }
    std::vector<unsigned char> body;
    PutU16(body, spriteId);
    PutU16(body, timeline.FrameCount());
    body.insert(body.end(), timeline.TagBytes().begin(), timeline.TagBytes().end());
    PutU16(body, static_cast<std::uint32_t>(TagCode::End) << 6);
    AddTag(TagCode::DefineSprite, body);
}

void CSwfWriter::AddDoInitAction(std::uint16_t spriteId, const std::vector<unsigned char>& actions)
{
    if (m_characterIds.count(spriteId) == 0 && m_error.empty()) {
        m_error = "DoInitAction for sprite " + std::to_string(spriteId) + " before its definition";
    }
    std::vector<unsigned char> body;
    PutU16(body, spriteId);
    body.insert(body.end(), actions.begin(), actions.end());
    AddTag(TagCode::DoInitAction, body);
}

void CSwfWriter::AddRectangle(std::uint16_t shapeId, std::uint16_t depth, int x, int y, int width,
                              int height, std::uint32_t rgb)
{
    if (!m_characterIds.insert(shapeId).second && m_error.empty()) {
        m_error = "character id " + std::to_string(shapeId) + " defined twice";
    }
    const std::int32_t left = x * kTwipsPerPixel;
    const std::int32_t top = y * kTwipsPerPixel;
    const std::int32_t w = width * kTwipsPerPixel;
    const std::int32_t h = height * kTwipsPerPixel;

    std::vector<unsigned char> shape;
    PutU16(shape, shapeId);
    CBitWriter bounds;
    WriteRect(bounds, left, left + w, top, top + h);
    const auto& boundBytes = bounds.Bytes();
    shape.insert(shape.end(), boundBytes.begin(), boundBytes.end());
    shape.push_back(1);    // one fill style
    shape.push_back(0x00); // solid
    PutRgb(shape, rgb);
    shape.push_back(0); // no line styles

    CBitWriter records;
    records.WriteUnsigned(1, 4); // fill index bits
    records.WriteUnsigned(0, 4); // line index bits
    records.WriteUnsigned(0, 1); // style change record
    records.WriteUnsigned(0, 1); // no new styles
    records.WriteUnsigned(0, 1); // no line style
    records.WriteUnsigned(1, 1); // fill style 1
    records.WriteUnsigned(0, 1); // no fill style 0
    records.WriteUnsigned(1, 1); // move to
    const unsigned moveBits = BitsForAll({left, top});
    records.WriteUnsigned(moveBits, 5);
    records.WriteSigned(left, moveBits);
    records.WriteSigned(top, moveBits);
    records.WriteUnsigned(1, 1); // fill style 1 = the first style
    WriteStraightEdge(records, w, 0);
    WriteStraightEdge(records, 0, h);
    WriteStraightEdge(records, -w, 0);
    WriteStraightEdge(records, 0, -h);
    records.WriteUnsigned(0, 6); // end of shape
    const auto& recordBytes = records.Bytes();
    shape.insert(shape.end(), recordBytes.begin(), recordBytes.end());
    AddTag(TagCode::DefineShape, shape);

    std::vector<unsigned char> place;
    if (m_version >= 3) {
        place.push_back(0x06); // has character, has matrix
        PutU16(place, depth);
        PutU16(place, shapeId);
    } else {
        PutU16(place, shapeId);
        PutU16(place, depth);
    }
    place.push_back(0x00); // identity matrix: no scale, no rotation, no translation bits
    AddTag(m_version >= 3 ? TagCode::PlaceObject2 : TagCode::PlaceObject, place);
}

bool CSwfWriter::CheckFileAttributes(std::string& error) const
{
    if (!m_hasFileAttributes) {
        return true;
    }
    if (m_version < kFirstVersionWithFileAttributes) {
        error = "FileAttributes needs SWF version 8 or later";
        return false;
    }
    std::uint32_t known = 0;
    for (const FileAttributeRule& rule : kFileAttributeRules) {
        known |= rule.flag;
        if ((m_fileAttributes & rule.flag) != 0 && m_version < rule.firstVersion) {
            error = std::string("FileAttributes flag ") + rule.name + " needs SWF version " +
                    std::to_string(rule.firstVersion) + " or later";
            return false;
        }
    }
    if ((m_fileAttributes & ~known) != 0) {
        error = "unknown FileAttributes flags";
        return false;
    }
    return true;
}

bool CSwfWriter::Finish(bool compress, std::vector<unsigned char>& out, std::string& error)
{
    if (!m_error.empty()) {
        error = m_error;
        return false;
    }
    if (!CheckFileAttributes(error)) {
        return false;
    }
    if (m_version < 1 || m_version > 255) {
        error = "SWF version must be 1..255";
        return false;
    }
    if (compress && m_version < 6) {
        error = "compressed SWF needs version 6 or later";
        return false;
    }
    if (m_frameRate < 0 || m_frameRate >= 256) {
        error = "frame rate must be 0..255.99";
        return false;
    }

    std::vector<unsigned char> body;
    CBitWriter frame;
    WriteRect(frame, 0, m_widthTwips, 0, m_heightTwips);
    const auto& frameBytes = frame.Bytes();
    body.insert(body.end(), frameBytes.begin(), frameBytes.end());
    // 8.8 fixed point, fraction byte first
    PutU16(body, static_cast<std::uint32_t>(std::lround(m_frameRate * 256.0)) & 0xFFFF);
    PutU16(body, FrameCount());
    body.insert(body.end(), TagBytes().begin(), TagBytes().end());
    PutU16(body, static_cast<std::uint32_t>(TagCode::End) << 6);

    // Counted in 64 bits so the check means the same where size_t is 32 bits.
    const std::uint64_t fileLength = std::uint64_t{kHeaderBytes} + body.size();
    if (fileLength > 0xFFFFFFFFULL) {
        error = "movie too large";
        return false;
    }
    out.clear();
    out.push_back(compress ? 'C' : 'F');
    out.push_back('W');
    out.push_back('S');
    out.push_back(static_cast<unsigned char>(m_version));
    PutU32(out, static_cast<std::uint32_t>(fileLength));
    if (compress) {
        std::vector<unsigned char> packed;
        if (!Deflate(body, packed)) {
            error = "zlib compression failed";
            return false;
        }
        out.insert(out.end(), packed.begin(), packed.end());
    } else {
        out.insert(out.end(), body.begin(), body.end());
    }
    return true;
}

} // namespace kiv::swf
