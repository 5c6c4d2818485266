// Collects one bridge frame (a 4-byte little-endian length, then that many bytes) from whatever a
// non-blocking socket has ready, so a peer that sends part of a frame and stops holds nothing but
// its own connection.
#pragma once

#include <cstddef>
#include <string>

namespace kiv::linuxhost {

class CFrameReader
{
public:
    explicit CFrameReader(std::size_t maxBytes) : m_maxBytes(maxBytes) {}

    // Where the next bytes go: never more than the frame still needs, so a read into it takes
    // nothing of the next frame. Empty once the frame is complete.
    char* Space() { return m_have < 4 ? m_header + m_have : m_strBody.data() + (m_have - 4); }
    std::size_t SpaceSize() const;
    // `count` bytes were written into Space(). False when the frame announces more than the
    // limit; the reader must then be dropped with its connection.
    bool Commit(std::size_t count);
    // Copies in what fits; how many bytes it took, or npos when the frame is refused.
    std::size_t Feed(const char* pData, std::size_t size);

    bool IsStarted() const { return m_have > 0; }
    // Past the header: Space() is then the body's rest, which a large read may fill directly.
    bool IsInBody() const { return m_have >= 4; }
    bool IsComplete() const { return m_have >= 4 && m_have - 4 == m_strBody.size(); }
    // The complete frame's bytes; the reader starts over.
    std::string Take();

private:
    std::size_t m_maxBytes;
    char m_header[4] = {};
    // Header bytes included.
    std::size_t m_have = 0;
    std::string m_strBody;
};

} // namespace kiv::linuxhost
