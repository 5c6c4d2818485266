// Blob fields shared by the package records: bounded reads and the unpack steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CSysFile;
class CFileView;

namespace kiv::package {

// Reads `count` (> 0) bytes into a new exactly-sized buffer. Refuses a count larger than what is
// left in the file before allocating, so a corrupt count cannot ask for gigabytes.
bool ReadBytes(CSysFile& file, int count, unsigned char*& data);

// An int32 count and that many bytes; a count <= 0 gives no data.
bool ReadBlob(CSysFile& file, unsigned char*& data, int& length);
// The same, but a large blob of a file mapped for views (CSysFile::MapForViews) stays where it
// is: `data` points into the mapping and `view` is set. The caller keeps `view` while it keeps
// `data`, never frees or writes `data`, and makes a copy of its own before changing a byte.
bool ReadBlob(CSysFile& file, unsigned char*& data, int& length, std::shared_ptr<CFileView>& view);

// A new buffer with the unscrambled copy of `length` stored bytes; null when there are none or
// the allocation fails.
// The stored bytes are read through `view` when they lie in it.
unsigned char* UnscrambledCopy(const unsigned char* stored, int length, std::uint8_t addend,
                               const CFileView* view = nullptr);

// Unscrambles the `count` stored bytes at `offset` of a field `length` bytes long into `target`.
// With `view` (the view the field lies in) they are read from its file: a file cut short fails
// the read instead of faulting on the mapping.
bool UnscrambleRange(const unsigned char* stored, std::uint32_t length, std::uint32_t offset,
                     std::uint32_t count, std::uint8_t addend, const CFileView* view,
                     unsigned char* target);

// Unscrambles a stored field a piece at a time into `sink`; false when the sink stops it or the
// file behind `view` (the view the field lies in, if any) cannot be read.
bool UnscrambleTo(const unsigned char* stored, int length, std::uint8_t addend,
                  const std::function<bool(const unsigned char*, std::size_t)>& sink,
                  const CFileView* view = nullptr);

// The most a splash image, tray icon or window mask may inflate to in the runtime. The largest
// real picture a form shows (8K at 32 bits per pixel) fits; a stated size beyond it is refused
// before anything is allocated.
inline constexpr int kMaxInflatedImageBytes = 128 * 1024 * 1024;

// Receives inflated bytes in order; returning false stops the inflation.
using InflateSink = std::function<bool(const unsigned char* data, std::size_t length)>;

// Unscrambles and inflates a compressed field a piece at a time, handing each piece to `sink`, so
// memory stays small whatever the field inflates to. Succeeds only when the stream is whole and
// inflates to exactly `inflatedSize` bytes; otherwise `problem` says what is wrong (empty when
// the sink stopped it).
bool InflateScrambledTo(const unsigned char* stored, int storedLength, int inflatedSize,
                        std::uint8_t addend, const InflateSink& sink, std::string& problem);

// The same into a new buffer of `inflatedSize` bytes (array-allocated, the caller frees), for
// images the runtime shows: refused beyond kMaxInflatedImageBytes.
bool InflateScrambled(const unsigned char* stored, int storedLength, int inflatedSize,
                      std::uint8_t addend, unsigned char** pp, int& length);

} // namespace kiv::package
