#include "StandInMovie.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace kiv::standin {
namespace {

class CBits
{
public:
    CBits(const unsigned char* p, std::size_t size) : m_p(p), m_size(size) {}
    unsigned Read(unsigned bits)
    {
        unsigned value = 0;
        for (unsigned i = 0; i < bits; ++i, ++m_bit) {
            const std::size_t byte = m_bit / 8;
            const unsigned bit = byte < m_size ? (m_p[byte] >> (7 - m_bit % 8)) & 1U : 0U;
            value = (value << 1) | bit;
        }
        return value;
    }
    int ReadSigned(unsigned bits)
    {
        const unsigned value = Read(bits);
        if (bits > 0 && (value & (1U << (bits - 1))) != 0) {
            return static_cast<int>(value) - static_cast<int>(1U << bits);
        }
        return static_cast<int>(value);
    }
    std::size_t BytesUsed() const { return (m_bit + 7) / 8; }

private:
    const unsigned char* m_p;
    std::size_t m_size;
    std::size_t m_bit = 0;
};

constexpr unsigned kSetBackgroundColour = 9;

} // namespace

bool ReadStage(const unsigned char* pData, std::size_t size, SStage& stage)
{
    if (pData == nullptr || size < 8 || pData[1] != 'W' || pData[2] != 'S' ||
        (pData[0] != 'F' && pData[0] != 'C')) {
        return false;
    }
    std::vector<unsigned char> vBody;
    if (pData[0] == 'C') {
        const unsigned long length = pData[4] | (pData[5] << 8) | (pData[6] << 16) |
                                     (static_cast<unsigned long>(pData[7]) << 24);
        if (length < 8 || length > 256UL * 1024 * 1024) {
            return false;
        }
        uLongf out = length - 8;
        vBody.resize(out);
        if (uncompress(vBody.data(), &out, pData + 8, static_cast<uLong>(size - 8)) != Z_OK) {
            return false;
        }
        vBody.resize(out);
    } else {
        vBody.assign(pData + 8, pData + size);
    }
    CBits bits(vBody.data(), vBody.size());
    const unsigned n = bits.Read(5);
    const int xMin = bits.ReadSigned(n);
    const int xMax = bits.ReadSigned(n);
    const int yMin = bits.ReadSigned(n);
    const int yMax = bits.ReadSigned(n);
    stage.version = pData[3];
    stage.width = (xMax - xMin) / 20;
    stage.height = (yMax - yMin) / 20;
    // Frame rate and count follow the rectangle; then the tags.
    std::size_t at = bits.BytesUsed() + 4;
    while (at + 2 <= vBody.size()) {
        const unsigned header = vBody[at] | (vBody[at + 1] << 8);
        at += 2;
        const unsigned code = header >> 6;
        std::size_t length = header & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > vBody.size()) {
                break;
            }
            length = vBody[at] | (vBody[at + 1] << 8) | (vBody[at + 2] << 16) |
                     (static_cast<std::size_t>(vBody[at + 3]) << 24);
            at += 4;
        }
        if (code == 0 || at + length > vBody.size()) {
            break;
        }
        if (code == kSetBackgroundColour && length >= 3) {
            stage.colour = RGB(vBody[at], vBody[at + 1], vBody[at + 2]);
            break;
        }
        at += length;
    }
    return true;
}

std::wstring DescribeStage(const SStage& stage)
{
    wchar_t sz[64];
    std::swprintf(sz, sizeof sz / sizeof sz[0], L"%dx%d #%02X%02X%02X", stage.width, stage.height,
                  GetRValue(stage.colour), GetGValue(stage.colour), GetBValue(stage.colour));
    return sz;
}

} // namespace kiv::standin
