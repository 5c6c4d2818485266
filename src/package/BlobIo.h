// Blob fields shared by the package records: bounded reads and the unpack steps.
#pragma once

#include <cstdint>

class CSysFile;

namespace kiv::package {

// Bytes between the file's position and its end, or -1 when the file cannot tell.
long long BytesRemaining(CSysFile& file);

// Reads `count` (> 0) bytes into a new exactly-sized buffer. Refuses a count larger than what is
// left in the file before allocating, so a corrupt count cannot ask for gigabytes.
bool ReadBytes(CSysFile& file, int count, unsigned char*& data);

// An int32 count and that many bytes; a count <= 0 gives no data.
bool ReadBlob(CSysFile& file, unsigned char*& data, int& length);

// A new buffer with the unscrambled copy of `length` stored bytes; null when there are none or
// the allocation fails.
unsigned char* UnscrambledCopy(const unsigned char* stored, int length, std::uint8_t addend);

// Unscrambles a copy of a compressed field and inflates it into a new buffer of
// `inflatedSize` bytes.
bool InflateScrambled(const unsigned char* stored, int storedLength, int inflatedSize,
                      std::uint8_t addend, unsigned char** pp, int& length);

} // namespace kiv::package
