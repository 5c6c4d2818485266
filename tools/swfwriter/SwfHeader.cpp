#include "swfwriter/SwfHeader.h"

#include <zlib.h>

#include <utility>

namespace kiv::swf {
namespace {

constexpr std::size_t kHeaderBytes = 8;
constexpr std::uint32_t kMaxInflatedLength = 256U * 1024U * 1024U;

class CBitReader
{
public:
    CBitReader(const unsigned char* data, std::size_t length) : m_pData(data), m_length(length) {}

    bool ReadUnsigned(unsigned bits, std::uint32_t& value)
    {
        value = 0;
        for (unsigned i = 0; i < bits; ++i) {
            if (m_bit / 8 >= m_length) {
                return false;
            }
            const unsigned bit = (m_pData[m_bit / 8] >> (7 - m_bit % 8)) & 1U;
            value = (value << 1) | bit;
            ++m_bit;
        }
        return true;
    }

    bool ReadSigned(unsigned bits, std::int32_t& value)
    {
        std::uint32_t raw = 0;
        if (!ReadUnsigned(bits, raw)) {
            return false;
        }
        if (bits > 0 && bits < 32 && (raw >> (bits - 1)) & 1U) {
            raw |= ~((1U << bits) - 1U);
        }
        value = static_cast<std::int32_t>(raw);
        return true;
    }

    std::size_t AlignedOffset() const { return (m_bit + 7) / 8; }

private:
    const unsigned char* m_pData;
    std::size_t m_length;
    std::size_t m_bit = 0;
};

std::uint32_t U16(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t U32(const unsigned char* p)
{
    return U16(p) | (U16(p + 2) << 16);
}

bool Inflate(const unsigned char* data, std::size_t length, std::size_t expected,
             std::vector<unsigned char>& out)
{
    out.resize(expected);
    uLongf size = static_cast<uLongf>(expected);
    if (uncompress(out.data(), &size, data, static_cast<uLong>(length)) != Z_OK) {
        return false;
    }
    out.resize(size);
    return size == expected;
}

} // namespace

bool ReadTagRecords(const unsigned char* data, std::size_t length, std::size_t offset,
                    std::vector<SwfTagRecord>& tags, std::string& error)
{
    tags.clear();
    while (offset + 2 <= length) {
        const std::uint32_t codeAndLength = U16(&data[offset]);
        offset += 2;
        std::size_t tagLength = codeAndLength & 0x3F;
        if (tagLength == 0x3F) {
            if (offset + 4 > length) {
                error = "long tag header cut off";
                return false;
            }
            tagLength = U32(&data[offset]);
            offset += 4;
        }
        SwfTagRecord tag;
        tag.code = static_cast<std::uint16_t>(codeAndLength >> 6);
        tag.offset = offset;
        tag.length = tagLength;
        tags.push_back(tag);
        if (tagLength > length - offset) {
            error = "tag " + std::to_string(tag.code) + " runs past the end of the file";
            return false;
        }
        offset += tagLength;
        if (tag.code == 0) {
            if (offset != length) {
                error = "bytes after the End tag";
                return false;
            }
            return true;
        }
    }
    error = "no End tag";
    return false;
}

std::string SwfBodyDamage(const unsigned char* data, std::size_t length)
{
    if (data == nullptr || length < kHeaderBytes || data[1] != 'W' || data[2] != 'S') {
        return std::string();
    }
    const std::uint32_t fileLength = U32(data + 4);
    if (data[0] == 'F' && length < fileLength) {
        return "cut short: the length field says " + std::to_string(fileLength) +
               " bytes, the file has " + std::to_string(length);
    }
    if (data[0] != 'C' || fileLength < kHeaderBytes || fileLength > kMaxInflatedLength) {
        return std::string();
    }
    std::vector<unsigned char> body;
    if (!Inflate(data + kHeaderBytes, length - kHeaderBytes, fileLength - kHeaderBytes, body)) {
        return "compressed body does not inflate to the length field (" +
               std::to_string(fileLength) + " bytes)";
    }
    return std::string();
}

bool ReadSwfHeader(const unsigned char* data, std::size_t length, SwfHeader& header,
                   std::string& error)
{
    SwfMovieData movie;
    const bool ok = ReadSwfMovie(data, length, movie, error);
    header = std::move(movie.header);
    return ok;
}

bool ReadSwfMovie(const unsigned char* data, std::size_t length, SwfMovieData& movie,
                  std::string& error)
{
    movie = SwfMovieData{};
    SwfHeader& header = movie.header;
    std::vector<unsigned char>& body = movie.body;
    if (data == nullptr || length < kHeaderBytes) {
        error = "shorter than a SWF header";
        return false;
    }
    if ((data[0] != 'F' && data[0] != 'C') || data[1] != 'W' || data[2] != 'S') {
        error = "no SWF signature";
        return false;
    }
    header.compressed = data[0] == 'C';
    header.version = data[3];
    header.fileLength = U32(data + 4);
    if (header.fileLength < kHeaderBytes || header.fileLength > kMaxInflatedLength) {
        error = "implausible file length field " + std::to_string(header.fileLength);
        return false;
    }

    const std::size_t bodyLength = header.fileLength - kHeaderBytes;
    if (header.compressed) {
        if (!Inflate(data + kHeaderBytes, length - kHeaderBytes, bodyLength, body)) {
            error = "compressed body does not inflate to the length field";
            return false;
        }
    } else {
        if (length != header.fileLength) {
            error = "length field " + std::to_string(header.fileLength) + " but file has " +
                    std::to_string(length) + " bytes";
            return false;
        }
        body.assign(data + kHeaderBytes, data + length);
    }

    CBitReader bits(body.data(), body.size());
    std::uint32_t size = 0;
    if (!bits.ReadUnsigned(5, size) || !bits.ReadSigned(size, header.xMin) ||
        !bits.ReadSigned(size, header.xMax) || !bits.ReadSigned(size, header.yMin) ||
        !bits.ReadSigned(size, header.yMax)) {
        error = "frame rectangle cut off";
        return false;
    }
    std::size_t offset = bits.AlignedOffset();
    if (offset + 4 > body.size()) {
        error = "frame rate and count cut off";
        return false;
    }
    header.frameRate = U16(&body[offset]) / 256.0;
    header.frameCount = static_cast<int>(U16(&body[offset + 2]));
    const bool ok = ReadTagRecords(body.data(), body.size(), offset + 4, movie.tags, error);
    for (const SwfTagRecord& tag : movie.tags) {
        header.tagCodes.push_back(tag.code);
    }
    return ok;
}

} // namespace kiv::swf
