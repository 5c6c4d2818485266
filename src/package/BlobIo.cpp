#include "package/BlobIo.h"

#include "system/FileView.h"
#include "system/FormatConstants.h"
#include "system/MemoryAdvice.h"
#include "system/SysFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <zlib.h>

namespace kiv::package {

namespace {

// Movies of this size and more are read into memory backed by large pages where the system has
// them: a 5 MB movie then costs a few page faults instead of over a thousand.
constexpr int kLargeBlob = 4 * 1024 * 1024;
// Blobs of this size and more are left in a mapped file: below it a copy costs next to nothing
// and keeps the record independent of the file.
constexpr int kViewedBlob = 64 * 1024;

} // namespace

bool ReadBytes(CSysFile& file, int count, unsigned char*& data)
{
    data = nullptr;
    if (count <= 0 || !file.CanHold(count)) {
        return false;
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[count]);
    if (buffer && count >= kLargeBlob) {
        AdviseLargeBuffer(buffer.get(), static_cast<std::size_t>(count));
    }
    if (!buffer || file.Read(buffer.get(), count) != count) {
        return false;
    }
    data = buffer.release();
    return true;
}

namespace {

// `view` null: always a copy of our own.
bool ReadCountedBlob(CSysFile& file, unsigned char*& data, int& length,
                     std::shared_ptr<CFileView>* view)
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
    if (view != nullptr && count >= kViewedBlob) {
        // Never written through: the records copy a viewed blob before changing it.
        data = const_cast<unsigned char*>(file.ViewBytes(count, *view));
    }
    if (data == nullptr && !ReadBytes(file, count, data)) {
        return false;
    }
    length = count;
    return true;
}

} // namespace

bool ReadBlob(CSysFile& file, unsigned char*& data, int& length)
{
    return ReadCountedBlob(file, data, length, nullptr);
}

bool ReadBlob(CSysFile& file, unsigned char*& data, int& length, std::shared_ptr<CFileView>& view)
{
    view.reset();
    return ReadCountedBlob(file, data, length, &view);
}

unsigned char* UnscrambledCopy(const unsigned char* stored, int length, std::uint8_t addend,
                               const CFileView* view)
{
    if (stored == nullptr || length <= 0) {
        return nullptr;
    }
    auto* copy = new (std::nothrow) unsigned char[length];
    if (copy == nullptr) {
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(length);
    if (length >= kLargeBlob) {
        AdviseLargeBuffer(copy, size);
    }
    // Bytes in a file's view are read from the file: a file cut short underneath fails the read
    // instead of faulting on the mapping.
    if (view != nullptr && view->Contains(stored, size)) {
        if (!view->CopyOut(stored, size, copy)) {
            delete[] copy;
            return nullptr;
        }
    } else {
        std::memcpy(copy, stored, size);
    }
    format::ScrambleBytes(copy, static_cast<std::uint32_t>(length), addend);
    return copy;
}

namespace {

constexpr std::size_t kInputPiece = std::size_t{64} * 1024;
constexpr std::size_t kOutputPiece = std::size_t{256} * 1024;
// Unscrambling is a copy: a piece of 1 MiB stays in the cache and goes out in one write.
constexpr std::size_t kUnscramblePiece = std::size_t{1024} * 1024;

// Deflate never shrinks data by more than about 1032:1, so a larger stated size is corrupt.
constexpr long long kMaxDeflateRatio = 1033;

std::string Count(long long n)
{
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// One inflation for both callers: into `destination` when it is given (exactly `inflatedSize`
// bytes long), else a piece at a time through `sink`.
bool Inflate(const unsigned char* stored, int storedLength, int inflatedSize, std::uint8_t addend,
             unsigned char* destination, const InflateSink* sink, std::string& problem)
{
    problem.clear();
    if (stored == nullptr || storedLength <= 0) {
        problem = "holds no compressed data";
        return false;
    }
    if (inflatedSize <= 0) {
        problem = "states an inflated length of " + std::to_string(inflatedSize);
        return false;
    }
    if (inflatedSize > storedLength * kMaxDeflateRatio + 64) {
        problem = "states " + Count(inflatedSize) + " inflated, more than " + Count(storedLength) +
                  " of compressed data can hold";
        return false;
    }

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        problem = "cannot start the inflater";
        return false;
    }
    struct End
    {
        z_stream& s;
        ~End() { inflateEnd(&s); }
    } end{stream};

    std::unique_ptr<unsigned char[]> input(new (std::nothrow) unsigned char[kInputPiece]);
    std::unique_ptr<unsigned char[]> piece;
    if (destination == nullptr) {
        piece.reset(new (std::nothrow) unsigned char[kOutputPiece]);
    }
    if (!input || (destination == nullptr && !piece)) {
        problem = "out of memory";
        return false;
    }

    const auto total = static_cast<std::uint32_t>(storedLength);
    const auto stated = static_cast<std::size_t>(inflatedSize);
    std::uint32_t consumed = 0; // stored bytes handed to the inflater
    std::size_t produced = 0;
    unsigned char spill = 0; // catches output beyond the stated length in buffer mode
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            if (consumed == total) {
                problem = "compressed data ends after " + Count(static_cast<long long>(produced)) +
                          " of the stated " + Count(inflatedSize);
                return false;
            }
            const std::uint32_t count =
                std::min<std::uint32_t>(total - consumed, static_cast<std::uint32_t>(kInputPiece));
            std::memcpy(input.get(), stored + consumed, count);
            format::ScrambleBytesAt(input.get(), count, total, consumed, addend);
            stream.next_in = input.get();
            stream.avail_in = count;
            consumed += count;
        }
        unsigned char* out = nullptr;
        std::size_t room = 0;
        if (destination == nullptr) {
            out = piece.get();
            room = kOutputPiece;
        } else if (produced < stated) {
            out = destination + produced;
            room = std::min(stated - produced, kOutputPiece);
        } else {
            out = &spill;
            room = 1;
        }
        stream.next_out = out;
        stream.avail_out = static_cast<uInt>(room);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            problem = "corrupt compressed data near stored byte " +
                      std::to_string(consumed - stream.avail_in);
            return false;
        }
        const std::size_t made = room - stream.avail_out;
        if (status == Z_BUF_ERROR && made == 0 && stream.avail_in > 0) {
            problem = "corrupt compressed data near stored byte " +
                      std::to_string(consumed - stream.avail_in);
            return false;
        }
        produced += made;
        if (produced > stated) {
            problem = "inflates past the stated " + Count(inflatedSize);
            return false;
        }
        if (destination == nullptr && made > 0 && !(*sink)(out, made)) {
            return false;
        }
    }
    if (produced != stated) {
        problem = "inflates to " + Count(static_cast<long long>(produced)) + ", not the stated " +
                  Count(inflatedSize);
        return false;
    }
    return true;
}

} // namespace

bool UnscrambleRange(const unsigned char* stored, std::uint32_t length, std::uint32_t offset,
                     std::uint32_t count, std::uint8_t addend, const CFileView* view,
                     unsigned char* target)
{
    if (view != nullptr) {
        if (count > 0 && !view->CopyOut(stored + offset, count, target)) {
            return false;
        }
        format::ScrambleBytesAt(target, count, length, offset, addend);
        return true;
    }
    format::ScrambleCopyAt(target, stored + offset, count, length, offset, addend);
    return true;
}

bool UnscrambleTo(const unsigned char* stored, int length, std::uint8_t addend,
                  const std::function<bool(const unsigned char*, std::size_t)>& sink,
                  const CFileView* view)
{
    if (stored == nullptr || length <= 0) {
        return true;
    }
    const std::size_t pieceSize = std::min(kUnscramblePiece, static_cast<std::size_t>(length));
    std::unique_ptr<unsigned char[]> piece(new (std::nothrow) unsigned char[pieceSize]);
    if (!piece) {
        return false;
    }
    if (view != nullptr && !view->Contains(stored, static_cast<std::size_t>(length))) {
        view = nullptr; // a field outside the view is read from memory
    }
    const auto total = static_cast<std::uint32_t>(length);
    for (std::uint32_t done = 0; done < total;) {
        const std::uint32_t count =
            std::min<std::uint32_t>(total - done, static_cast<std::uint32_t>(pieceSize));
        if (!UnscrambleRange(stored, total, done, count, addend, view, piece.get()) ||
            !sink(piece.get(), count)) {
            return false;
        }
        done += count;
    }
    return true;
}

bool InflateScrambledTo(const unsigned char* stored, int storedLength, int inflatedSize,
                        std::uint8_t addend, const InflateSink& sink, std::string& problem)
{
    return Inflate(stored, storedLength, inflatedSize, addend, nullptr, &sink, problem);
}

bool InflateScrambled(const unsigned char* stored, int storedLength, int inflatedSize,
                      std::uint8_t addend, unsigned char** pp, int& length)
{
    if (pp == nullptr || inflatedSize <= 0 || inflatedSize > kMaxInflatedImageBytes) {
        return false;
    }
    std::string problem;
    if (stored == nullptr || storedLength <= 0 ||
        inflatedSize > storedLength * kMaxDeflateRatio + 64) {
        return false;
    }
    std::unique_ptr<unsigned char[]> output(new (std::nothrow) unsigned char[inflatedSize]);
    if (!output ||
        !Inflate(stored, storedLength, inflatedSize, addend, output.get(), nullptr, problem)) {
        return false;
    }
    *pp = output.release();
    length = inflatedSize;
    return true;
}

} // namespace kiv::package
