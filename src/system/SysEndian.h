// Byte order between the file (little-endian) and the host.
#pragma once

class CSysEndian
{
public:
    static CSysEndian& GetSingleton();

    short LittleShortToNative(short sh) const;
    int LittleIntToNative(int i) const;
    unsigned int LittleUIntToNative(unsigned int ui) const;
    short NativeShortToLittle(short sh) const;
    int NativeIntToLittle(int i) const;
    unsigned int NativeUIntToLittle(unsigned int ui) const;
};
