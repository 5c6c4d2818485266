// The framing of the bridge socket between a web process and the host: a 4-byte little-endian
// length, then that many bytes (UTF-8). Blocking; false when the peer went away or broke a frame.
#pragma once

#include <cstddef>
#include <string>
#include <sys/uio.h>
#include <unistd.h>

namespace kiv::linuxhost {

// Larger frames are refused: a page cannot make the host allocate without bound.
inline constexpr std::size_t kMaxFrameBytes = std::size_t{64} * 1024 * 1024;

inline bool WriteAll(int fd, const char* pData, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = write(fd, pData, size);
        if (done <= 0) {
            return false;
        }
        pData += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

inline bool ReadAll(int fd, char* pData, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = read(fd, pData, size);
        if (done <= 0) {
            return false;
        }
        pData += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// Header and body go out in one system call: the peer then wakes once and reads both at once.
inline bool WriteFrame(int fd, const char* pData, std::size_t size)
{
    if (size > kMaxFrameBytes) {
        return false;
    }
    unsigned char header[4] = {static_cast<unsigned char>(size & 0xff),
                               static_cast<unsigned char>((size >> 8) & 0xff),
                               static_cast<unsigned char>((size >> 16) & 0xff),
                               static_cast<unsigned char>((size >> 24) & 0xff)};
    const std::size_t total = sizeof header + size;
    std::size_t written = 0;
    while (written < total) {
        iovec pieces[2];
        int count = 0;
        if (written < sizeof header) {
            pieces[count++] = {header + written, sizeof header - written};
        }
        const std::size_t bodyDone = written < sizeof header ? 0 : written - sizeof header;
        pieces[count++] = {const_cast<char*>(pData) + bodyDone, size - bodyDone};
        const ssize_t done = writev(fd, pieces, count);
        if (done <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return true;
}

inline bool ReadFrame(int fd, std::string& strData)
{
    unsigned char header[4];
    if (!ReadAll(fd, reinterpret_cast<char*>(header), sizeof header)) {
        return false;
    }
    const std::size_t size = header[0] | (std::size_t{header[1]} << 8) |
                             (std::size_t{header[2]} << 16) | (std::size_t{header[3]} << 24);
    if (size > kMaxFrameBytes) {
        return false;
    }
    strData.resize(size);
    return size == 0 || ReadAll(fd, strData.data(), size);
}

// Like ReadFrame, but one read takes whatever has arrived: a whole answer usually costs one
// system call. Bytes past the frame stay in `strPending` for the next call on the same socket.
inline bool ReadFrameBuffered(int fd, std::string& strData, std::string& strPending)
{
    char chunk[16 * 1024];
    while (strPending.size() < 4) {
        const ssize_t done = read(fd, chunk, sizeof chunk);
        if (done <= 0) {
            return false;
        }
        strPending.append(chunk, static_cast<std::size_t>(done));
    }
    const auto* pHeader = reinterpret_cast<const unsigned char*>(strPending.data());
    const std::size_t size = pHeader[0] | (std::size_t{pHeader[1]} << 8) |
                             (std::size_t{pHeader[2]} << 16) | (std::size_t{pHeader[3]} << 24);
    if (size > kMaxFrameBytes) {
        return false;
    }
    if (strPending.size() >= 4 + size) {
        strData.assign(strPending, 4, size);
        strPending.erase(0, 4 + size);
        return true;
    }
    // The rest of a large frame goes straight where it belongs, and nothing past it is read.
    strData.assign(strPending, 4, std::string::npos);
    strPending.clear();
    const std::size_t have = strData.size();
    strData.resize(size);
    return ReadAll(fd, strData.data() + have, size - have);
}

} // namespace kiv::linuxhost
