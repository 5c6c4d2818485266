#include "wrappermac/LoaderPeer.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// A table row longer than this is not one the system writes: skipped, not parsed.
constexpr std::size_t kMaxRowLength = 512;
constexpr char kEstablished[] = "01";

// Hex digits as the kernel prints a 32-bit word of an address: the word's own memory read as a
// native integer, so comparing raw words works whatever the byte order.
bool ParseWord(const std::string& strHex, std::uint32_t& word)
{
    if (strHex.size() != 8 ||
        strHex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        return false;
    }
    word = static_cast<std::uint32_t>(std::strtoul(strHex.c_str(), nullptr, 16));
    return true;
}

// "ADDR:PORT" with ADDR one word (IPv4) or four (IPv6) wide.
template <std::size_t N>
bool ParseEndpoint(const std::string& strField, std::array<std::uint32_t, N>& words,
                   std::uint16_t& port)
{
    const std::size_t colon = strField.find(':');
    if (colon != N * 8 || strField.size() != colon + 5) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (!ParseWord(strField.substr(i * 8, 8), words[i])) {
            return false;
        }
    }
    const std::string strPort = strField.substr(colon + 1);
    if (strPort.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        return false;
    }
    port = static_cast<std::uint16_t>(std::strtoul(strPort.c_str(), nullptr, 16));
    return true;
}

template <std::size_t N> struct SEndpoint
{
    std::array<std::uint32_t, N> words{};
    std::uint16_t port = 0;
    bool operator==(const SEndpoint& other) const
    {
        return words == other.words && port == other.port;
    }
};

SEndpoint<1> AsV4(const sockaddr_in& address)
{
    SEndpoint<1> endpoint;
    std::memcpy(endpoint.words.data(), &address.sin_addr, 4);
    endpoint.port = ntohs(address.sin_port);
    return endpoint;
}

// The same address as a dual-stack socket shows it: ::ffff:a.b.c.d.
SEndpoint<4> AsMappedV6(const sockaddr_in& address)
{
    std::array<unsigned char, 16> bytes{};
    bytes[10] = 0xff;
    bytes[11] = 0xff;
    std::memcpy(bytes.data() + 12, &address.sin_addr, 4);
    SEndpoint<4> endpoint;
    std::memcpy(endpoint.words.data(), bytes.data(), bytes.size());
    endpoint.port = ntohs(address.sin_port);
    return endpoint;
}

// Looks through one of the system's connection tables for the peer's own row: its local end is
// our peer and its remote end is us.
template <std::size_t N>
bool FindIn(const char* path, const SEndpoint<N>& peer, const SEndpoint<N>& local, uid_t& owner)
{
    std::ifstream table(path);
    std::string strRow;
    std::getline(table, strRow); // the heading
    while (std::getline(table, strRow)) {
        if (strRow.size() > kMaxRowLength) {
            continue;
        }
        std::istringstream fields(strRow);
        std::string strSlot;
        std::string strLocal;
        std::string strRemote;
        std::string strState;
        std::string strQueues;
        std::string strTimer;
        std::string strRetransmits;
        std::string strUid;
        if (!(fields >> strSlot >> strLocal >> strRemote >> strState >> strQueues >> strTimer >>
              strRetransmits >> strUid) ||
            strState != kEstablished) {
            continue;
        }
        SEndpoint<N> rowLocal;
        SEndpoint<N> rowRemote;
        if (!ParseEndpoint(strLocal, rowLocal.words, rowLocal.port) ||
            !ParseEndpoint(strRemote, rowRemote.words, rowRemote.port) || !(rowLocal == peer) ||
            !(rowRemote == local) || strUid.empty() ||
            strUid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        owner = static_cast<uid_t>(std::strtoul(strUid.c_str(), nullptr, 10));
        return true;
    }
    return false;
}

} // namespace

bool FindLoopbackPeerOwner(const sockaddr_in& peer, const sockaddr_in& local, uid_t& owner,
                           std::string& strWhy)
{
    if (FindIn("/proc/net/tcp", AsV4(peer), AsV4(local), owner) ||
        FindIn("/proc/net/tcp6", AsMappedV6(peer), AsMappedV6(local), owner)) {
        return true;
    }
    strWhy = "the system's connection tables do not list it";
    return false;
}
