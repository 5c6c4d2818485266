#include "system/SysEndian.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// Shared by every thread without a lock: it must stay free of state.
static_assert(std::is_empty_v<CSysEndian>);

namespace {

bool IsLittleEndianHost()
{
    const std::uint16_t probe = 1;
    unsigned char firstByte = 0;
    std::memcpy(&firstByte, &probe, 1);
    return firstByte == 1;
}

template <class T> T SwapIfBigEndian(T value)
{
    if (IsLittleEndianHost()) {
        return value;
    }
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
        const unsigned char held = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = held;
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

} // namespace

short CSysEndian::LittleShortToNative(short sh) const
{
    return SwapIfBigEndian(sh);
}

int CSysEndian::LittleIntToNative(int i) const
{
    return SwapIfBigEndian(i);
}

unsigned int CSysEndian::LittleUIntToNative(unsigned int ui) const
{
    return SwapIfBigEndian(ui);
}

short CSysEndian::NativeShortToLittle(short sh) const
{
    return SwapIfBigEndian(sh);
}

int CSysEndian::NativeIntToLittle(int i) const
{
    return SwapIfBigEndian(i);
}

unsigned int CSysEndian::NativeUIntToLittle(unsigned int ui) const
{
    return SwapIfBigEndian(ui);
}
