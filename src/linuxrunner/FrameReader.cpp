/*
 * Collects a frame in pieces as the socket gives them: the 4 header bytes into m_header, then a
 * body sized from them, never taking more than the frame still needs.
 */
#include "linuxrunner/FrameReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kiv::linuxhost {

std::size_t CFrameReader::SpaceSize() const
{
    // Before the header is whole, what is left of its 4 bytes; after it, what is left of the body:
    // with m_have 6 and a 10-byte body, 8.
    return m_have < 4 ? 4 - m_have : m_strBody.size() - (m_have - 4);
}

bool CFrameReader::Commit(std::size_t count)
{
    // Decided before m_have grows, so the size is decoded once, on the commit that completes the
    // header, even when that commit also carries body bytes.
    const bool bHeaderDone = m_have < 4 && m_have + count >= 4;
    m_have += count;
    if (bHeaderDone) {
        const auto* pHeader = reinterpret_cast<const unsigned char*>(m_header);
        const std::size_t size = pHeader[0] | (std::size_t{pHeader[1]} << 8) |
                                 (std::size_t{pHeader[2]} << 16) | (std::size_t{pHeader[3]} << 24);
        if (size > m_maxBytes) {
            return false;
        }
        // The size is clamped above, and only a peer already known to be ours gets this far.
        m_strBody.resize(size);
    }
    return true;
}

std::size_t CFrameReader::Feed(const char* pData, std::size_t size)
{
    std::size_t used = 0;
    while (used < size && !IsComplete()) {
        const std::size_t count = std::min(SpaceSize(), size - used);
        std::memcpy(Space(), pData + used, count);
        used += count;
        if (!Commit(count)) {
            return std::string::npos;
        }
    }
    return used;
}

std::string CFrameReader::Take()
{
    std::string strFrame = std::move(m_strBody);
    // A moved-from string is in an unspecified state, so it is cleared before the next frame is
    // read into it.
    m_strBody.clear();
    m_have = 0;
    return strFrame;
}

} // namespace kiv::linuxhost
