/*
 * Streams a form's unscrambled movie through CBodyCounter so that it is checked without a whole
 * second copy being held. The counter keeps the 8-byte header and counts the body bytes. For a 'C'
 * movie it also inflates the body into a throwaway buffer and counts the output. MovieBodyDamage
 * drives UnpackSWFTo with the counter's Feed as the sink, then asks Damage to compare the header's
 * length field with the raw or inflated body size. Feed must see the whole movie before Damage
 * gives a meaningful answer.
 */
#include "package/MovieCheck.h"

#include "package/PackageForm.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace kiv::package {

namespace {

constexpr std::size_t kHeaderBytes = 8;

// Fed the movie piece by piece: keeps its header, counts what the body inflates to.
class CBodyCounter
{
public:
    CBodyCounter() = default;
    // inflateEnd runs only when inflateInit succeeded, because the stream needs no cleanup
    // otherwise.
    ~CBodyCounter()
    {
        if (m_bInflating) {
            inflateEnd(&m_stream);
        }
    }
    CBodyCounter(const CBodyCounter&) = delete;
    CBodyCounter& operator=(const CBodyCounter&) = delete;

    // Always returns true, so the unpacking carries on to the end and m_total covers the whole
    // movie, even after inflation has stopped or failed.
    bool Feed(const unsigned char* pData, std::size_t length)
    {
        // The first 8 bytes fill the header whatever the piece sizes are, and m_total counts only
        // the bytes that follow them.
        while (length > 0 && m_vHeader.size() < kHeaderBytes) {
            m_vHeader.push_back(*pData++);
            --length;
        }
        m_total += length;
        // Counting continues after this point, but inflation is skipped while the header is
        // incomplete, when the movie is not 'C', after the stream has ended, and after an error.
        if (m_vHeader.size() < kHeaderBytes || !IsCompressed() || m_bEnded || m_bBroken) {
            return true;
        }
        if (!m_bInflating) {
            // An init failure marks the stream broken. Damage then reports a compressed 'C' body
            // as not inflating, because m_bEnded stays false.
            if (inflateInit(&m_stream) != Z_OK) {
                m_bBroken = true;
                return true;
            }
            m_bInflating = true;
        }
        m_stream.next_in = const_cast<unsigned char*>(pData);
        m_stream.avail_in = static_cast<uInt>(length);
        // The inflated bytes are thrown away; only their number matters.
        unsigned char scratch[16384];
        // Each pass gives inflate a fresh 16384-byte output area and repeats until the piece is
        // used up. A piece that inflates to 40000 bytes takes three passes.
        while (m_stream.avail_in > 0 && !m_bEnded && !m_bBroken) {
            m_stream.next_out = scratch;
            m_stream.avail_out = sizeof scratch;
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            m_inflated += sizeof scratch - m_stream.avail_out;
            // Once the stream has ended, the rest of this piece and all later pieces are counted
            // in m_total but not inflated.
            if (result == Z_STREAM_END) {
                m_bEnded = true;
            } else if (result != Z_OK) {
                m_bBroken = true;
            }
        }
        return true;
    }

    std::string Damage() const
    {
        // No verdict is given until the header is complete, or when the header is not a movie's.
        if (m_vHeader.size() < kHeaderBytes || m_vHeader[1] != 'W' || m_vHeader[2] != 'S') {
            return std::string();
        }
        const std::uint32_t declared = static_cast<std::uint32_t>(m_vHeader[4]) |
                                       (static_cast<std::uint32_t>(m_vHeader[5]) << 8) |
                                       (static_cast<std::uint32_t>(m_vHeader[6]) << 16) |
                                       (static_cast<std::uint32_t>(m_vHeader[7]) << 24);
        if (declared < kHeaderBytes) {
            return std::string();
        }
        // The length field includes the 8-byte header. For example, 1000 declared means a 992-byte
        // body, and an 'F' movie with 900 body bytes is reported as having 908.
        const std::uint64_t body = declared - kHeaderBytes;
        if (m_vHeader[0] == 'F' && m_total < body) {
            return "cut short: the length field says " + std::to_string(declared) +
                   " bytes, the movie has " + std::to_string(m_total + kHeaderBytes);
        }
        // A 'C' body must reach its stream end and inflate to exactly the declared body size. 'Z'
        // movies and extra raw bytes after a 'C' stream's end are not judged.
        if (IsCompressed() && (!m_bEnded || m_inflated != body)) {
            return "compressed body does not inflate to the length field (" +
                   std::to_string(declared) + " bytes)";
        }
        return std::string();
    }

private:
    bool IsCompressed() const { return m_vHeader[0] == 'C'; }

    std::vector<unsigned char> m_vHeader;
    // Raw body bytes after the header; m_inflated counts what the 'C' body inflated to.
    std::uint64_t m_total = 0;
    std::uint64_t m_inflated = 0;
    z_stream m_stream{};
    bool m_bInflating = false;
    bool m_bEnded = false;
    bool m_bBroken = false;
};

} // namespace

// Nothing is reported when UnpackSWFTo fails: when there is no movie, and also when unpacking
// stops part way through after some pieces were already fed.
std::string MovieBodyDamage(const CPackageForm& form)
{
    CBodyCounter counter;
    if (!form.UnpackSWFTo([&counter](const unsigned char* pData, std::size_t length) {
            return counter.Feed(pData, length);
        })) {
        return std::string();
    }
    return counter.Damage();
}

} // namespace kiv::package
