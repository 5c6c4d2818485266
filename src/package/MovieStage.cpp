#include "package/MovieStage.h"

#include "package/PackageForm.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace kiv::package {

namespace {

// The colour tag comes among the first definitions; a movie that has not set it within this much
// of its body does not set it before its first frame in any movie seen.
constexpr std::size_t kMostBodyRead = std::size_t{256} * 1024;
constexpr std::size_t kHeaderBytes = 8;
constexpr unsigned kTagEnd = 0;
constexpr unsigned kTagShowFrame = 1;
constexpr unsigned kTagSetBackgroundColor = 9;

// As much of the compressed body as inflates from what was read.
std::vector<unsigned char> Inflated(const unsigned char* pData, std::size_t length)
{
    std::vector<unsigned char> vOut(kMostBodyRead);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return {};
    }
    stream.next_in = const_cast<unsigned char*>(pData);
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = vOut.data();
    stream.avail_out = static_cast<uInt>(vOut.size());
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    const std::size_t got = vOut.size() - stream.avail_out;
    inflateEnd(&stream);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
        return {};
    }
    vOut.resize(got);
    return vOut;
}

std::optional<std::uint32_t> ColourInBody(const unsigned char* pBody, std::size_t length)
{
    if (length < 1) {
        return std::nullopt;
    }
    // The frame rectangle: five bits of field width, then four fields.
    const std::size_t rectBits = 5 + 4 * static_cast<std::size_t>(pBody[0] >> 3);
    std::size_t at = (rectBits + 7) / 8 + 4; // and the frame rate and count
    while (at + 2 <= length) {
        const unsigned codeAndLength = pBody[at] | (static_cast<unsigned>(pBody[at + 1]) << 8);
        at += 2;
        const unsigned code = codeAndLength >> 6;
        std::size_t tagLength = codeAndLength & 0x3fU;
        if (tagLength == 0x3f) {
            if (at + 4 > length) {
                return std::nullopt;
            }
            tagLength = static_cast<std::size_t>(pBody[at]) |
                        (static_cast<std::size_t>(pBody[at + 1]) << 8) |
                        (static_cast<std::size_t>(pBody[at + 2]) << 16) |
                        (static_cast<std::size_t>(pBody[at + 3]) << 24);
            at += 4;
        }
        if (code == kTagEnd || code == kTagShowFrame) {
            return std::nullopt;
        }
        if (code == kTagSetBackgroundColor) {
            if (tagLength < 3 || at + 3 > length) {
                return std::nullopt;
            }
            return (static_cast<std::uint32_t>(pBody[at]) << 16) |
                   (static_cast<std::uint32_t>(pBody[at + 1]) << 8) | pBody[at + 2];
        }
        if (tagLength > length - std::min(at, length)) {
            return std::nullopt;
        }
        at += tagLength;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> MovieStageColour(const unsigned char* pFile, std::size_t length)
{
    if (pFile == nullptr || length <= kHeaderBytes || pFile[1] != 'W' || pFile[2] != 'S') {
        return std::nullopt;
    }
    const unsigned char* pBody = pFile + kHeaderBytes;
    const std::size_t bodyLength = std::min(length - kHeaderBytes, kMostBodyRead);
    if (pFile[0] == 'F') {
        return ColourInBody(pBody, bodyLength);
    }
    if (pFile[0] == 'C') {
        const std::vector<unsigned char> vBody = Inflated(pBody, length - kHeaderBytes);
        return ColourInBody(vBody.data(), vBody.size());
    }
    return std::nullopt;
}

std::optional<std::uint32_t> MovieStageColour(const CPackageForm& form)
{
    if (form.m_swfLength <= 0) {
        return std::nullopt;
    }
    // Compressed, the start of the body stands for far more of it.
    const std::size_t take =
        std::min(static_cast<std::size_t>(form.m_swfLength), kHeaderBytes + kMostBodyRead);
    std::vector<unsigned char> vHead(take);
    if (!form.UnpackSWFRange(0, vHead.data(), take)) {
        return std::nullopt;
    }
    return MovieStageColour(vHead.data(), vHead.size());
}

} // namespace kiv::package
