// Packs SWF bit fields (most significant bit first) into bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace kiv::swf {

class CBitWriter
{
public:
    void WriteUnsigned(std::uint32_t value, unsigned bits);
    void WriteSigned(std::int32_t value, unsigned bits);
    // Pads the current byte with zero bits; SWF records that follow bit fields start on a byte.
    void Align();
    // Aligns first, so callers never get half a byte.
    const std::vector<unsigned char>& Bytes();

    // Bits a signed field needs to hold `value`, sign bit included.
    static unsigned SignedBitsFor(std::int32_t value);

private:
    std::vector<unsigned char> m_vBytes;
    unsigned m_usedBits = 0; // bits already used in the last byte, 0 when it is full
};

} // namespace kiv::swf
