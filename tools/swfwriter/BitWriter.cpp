#include "swfwriter/BitWriter.h"

namespace kiv::swf {

void CBitWriter::WriteUnsigned(std::uint32_t value, unsigned bits)
{
    for (unsigned i = bits; i-- > 0;) {
        if (m_usedBits == 0) {
            m_vBytes.push_back(0);
        }
        if ((value >> i) & 1U) {
            m_vBytes.back() = static_cast<unsigned char>(m_vBytes.back() | (0x80U >> m_usedBits));
        }
        m_usedBits = (m_usedBits + 1) % 8;
    }
}

void CBitWriter::WriteSigned(std::int32_t value, unsigned bits)
{
    WriteUnsigned(static_cast<std::uint32_t>(value), bits);
}

void CBitWriter::Align()
{
    m_usedBits = 0;
}

const std::vector<unsigned char>& CBitWriter::Bytes()
{
    Align();
    return m_vBytes;
}

unsigned CBitWriter::SignedBitsFor(std::int32_t value)
{
    std::uint32_t magnitude =
        value < 0 ? ~static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    unsigned bits = 1; // the sign bit
    while (magnitude != 0) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

} // namespace kiv::swf
