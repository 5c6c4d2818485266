// The framing of the bridge socket between a web process and the host: a 4-byte little-endian
// length, then that many bytes (UTF-8). Blocking; false when the peer went away.
#pragma once

#include <cstddef>
#include <string>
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

inline bool WriteFrame(int fd, const char* pData, std::size_t size)
{
    if (size > kMaxFrameBytes) {
        return false;
    }
    const unsigned char header[4] = {static_cast<unsigned char>(size & 0xff),
                                     static_cast<unsigned char>((size >> 8) & 0xff),
                                     static_cast<unsigned char>((size >> 16) & 0xff),
                                     static_cast<unsigned char>((size >> 24) & 0xff)};
    return WriteAll(fd, reinterpret_cast<const char*>(header), sizeof header) &&
           WriteAll(fd, pData, size);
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

} // namespace kiv::linuxhost
