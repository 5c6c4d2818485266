// Byte order between the file (little-endian) and the host.
#pragma once

// Holds nothing: the one instance is a constant, so asking for it costs nothing.
class CSysEndian
{
public:
    static constexpr const CSysEndian& GetSingleton() { return kInstance; }

    short LittleShortToNative(short sh) const;
    int LittleIntToNative(int i) const;
    unsigned int LittleUIntToNative(unsigned int ui) const;
    short NativeShortToLittle(short sh) const;
    int NativeIntToLittle(int i) const;
    unsigned int NativeUIntToLittle(unsigned int ui) const;

private:
    constexpr CSysEndian() = default;

    static const CSysEndian kInstance;
};

inline constexpr CSysEndian CSysEndian::kInstance{};
