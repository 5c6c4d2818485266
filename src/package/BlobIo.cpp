#include "package/BlobIo.h"

#include "system/FormatConstants.h"
#include "system/SysFile.h"

#include <cstring>
#include <memory>
#include <new>
#include <zlib.h>

namespace kiv::package {

long long BytesRemaining(CSysFile& file)
{
    const int position = file.Seek(0, CSysFile::KIV_SEEK_CURRENT);
    if (position < 0) {
        return -1;
    }
    const int end = file.Seek(0, CSysFile::KIV_SEEK_END);
    if (file.Seek(position, CSysFile::KIV_SEEK_START) != position || end < position) {
        return -1;
    }
    return static_cast<long long>(end) - position;
}

bool ReadBytes(CSysFile& file, int count, unsigned char*& data)
{
    data = nullptr;
    if (count <= 0 || BytesRemaining(file) < count) {
        return false;
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[count]);
    if (!buffer || file.Read(buffer.get(), count) != count) {
        return false;
    }
    data = buffer.release();
    return true;
}

bool ReadBlob(CSysFile& file, unsigned char*& data, int& length)
{
    data = nullptr;
    length = 0;
    int count = 0;
    if (!file.ReadInt(count)) {
        return false;
    }
    if (count <= 0) {
        return true;
    }
    if (!ReadBytes(file, count, data)) {
        return false;
    }
    length = count;
    return true;
}

unsigned char* UnscrambledCopy(const unsigned char* stored, int length, std::uint8_t addend)
{
    if (stored == nullptr || length <= 0) {
        return nullptr;
    }
    auto* copy = new (std::nothrow) unsigned char[length];
    if (copy != nullptr) {
        std::memcpy(copy, stored, static_cast<std::size_t>(length));
        format::ScrambleBytes(copy, static_cast<std::uint32_t>(length), addend);
    }
    return copy;
}

bool InflateScrambled(const unsigned char* stored, int storedLength, int inflatedSize,
                      std::uint8_t addend, unsigned char** pp, int& length)
{
    // Deflate never shrinks data by more than about 1032:1, so a larger inflated size is
    // corrupt and must not drive the allocation.
    constexpr long long kMaxDeflateRatio = 1033;
    if (pp == nullptr || inflatedSize <= 0 || storedLength <= 0 ||
        inflatedSize > storedLength * kMaxDeflateRatio + 64) {
        return false;
    }
    std::unique_ptr<unsigned char[]> input(UnscrambledCopy(stored, storedLength, addend));
    if (!input) {
        return false;
    }
    std::unique_ptr<unsigned char[]> output(new (std::nothrow) unsigned char[inflatedSize]);
    if (!output) {
        return false;
    }
    uLongf outputLength = static_cast<uLongf>(inflatedSize);
    if (uncompress(output.get(), &outputLength, input.get(), static_cast<uLong>(storedLength)) !=
        Z_OK) {
        return false;
    }
    // A stream that ends early still counts; its tail must not hold stale heap bytes.
    std::memset(output.get() + outputLength, 0,
                static_cast<std::size_t>(inflatedSize) - outputLength);
    *pp = output.release();
    length = inflatedSize;
    return true;
}

} // namespace kiv::package
