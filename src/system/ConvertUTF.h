// Conversions between UTF-8, UTF-16 and UTF-32 with the classic ConvertUTF calling contract:
// each function advances *sourceStart and *targetStart past what it converted and reports why it
// stopped. On sourceExhausted (a character cut off by sourceEnd) and targetExhausted the source
// pointer is left at the start of the character that was not converted; on sourceIllegal (strict
// mode) it points at the offending input. Lenient mode writes U+FFFD for illegal input and goes on.
#pragma once

#include <cstdint>

typedef std::uint32_t UTF32;
typedef std::uint16_t UTF16;
typedef std::uint8_t UTF8;
typedef unsigned char Boolean;

enum ConversionResult { conversionOK, sourceExhausted, targetExhausted, sourceIllegal };

enum ConversionFlags { strictConversion = 0, lenientConversion };

ConversionResult ConvertUTF32toUTF16(const UTF32** sourceStart, const UTF32* sourceEnd,
                                     UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF32(const UTF16** sourceStart, const UTF16* sourceEnd,
                                     UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags);

// True when the bytes from source form one complete, well-formed UTF-8 character that ends at or
// before sourceEnd.
Boolean isLegalUTF8Sequence(const UTF8* source, const UTF8* sourceEnd);
