#include "system/ConvertUTF.h"

namespace {

constexpr UTF32 kReplacementChar = 0xFFFD;
constexpr UTF32 kMaxCodePoint = 0x10FFFF;
constexpr UTF32 kHighSurrogateFirst = 0xD800;
constexpr UTF32 kHighSurrogateLast = 0xDBFF;
constexpr UTF32 kLowSurrogateFirst = 0xDC00;
constexpr UTF32 kLowSurrogateLast = 0xDFFF;

enum class DecodeStatus { ok, truncated, illegal };

bool IsSurrogate(UTF32 ch)
{
    return ch >= kHighSurrogateFirst && ch <= kLowSurrogateLast;
}

bool IsHighSurrogate(UTF32 ch)
{
    return ch >= kHighSurrogateFirst && ch <= kHighSurrogateLast;
}

bool IsLowSurrogate(UTF32 ch)
{
    return ch >= kLowSurrogateFirst && ch <= kLowSurrogateLast;
}

// Each decoder reads one character from `source` and advances it. On `illegal` it has skipped
// the longest run that could have started a valid character (at least one unit), so lenient
// conversion emits one U+FFFD per broken piece.

DecodeStatus DecodeOne(const UTF32*& source, const UTF32* /*sourceEnd*/, UTF32& ch)
{
    ch = *source++;
    return (ch > kMaxCodePoint || IsSurrogate(ch)) ? DecodeStatus::illegal : DecodeStatus::ok;
}

DecodeStatus DecodeOne(const UTF16*& source, const UTF16* sourceEnd, UTF32& ch)
{
    const UTF32 first = *source++;
    if (IsLowSurrogate(first)) {
        return DecodeStatus::illegal;
    }
    if (!IsHighSurrogate(first)) {
        ch = first;
        return DecodeStatus::ok;
    }
    if (source == sourceEnd) {
        return DecodeStatus::truncated;
    }
    const UTF32 second = *source;
    if (!IsLowSurrogate(second)) {
        return DecodeStatus::illegal;
    }
    ++source;
    ch = 0x10000 + ((first - kHighSurrogateFirst) << 10) + (second - kLowSurrogateFirst);
    return DecodeStatus::ok;
}

// The allowed range of the byte after a lead byte excludes overlong forms, encoded surrogates
// and values above U+10FFFF; later continuation bytes are always 0x80-0xBF.
DecodeStatus DecodeOne(const UTF8*& source, const UTF8* sourceEnd, UTF32& ch)
{
    const UTF8 lead = *source++;
    if (lead < 0x80) {
        ch = lead;
        return DecodeStatus::ok;
    }
    int continuationCount = 0;
    UTF8 secondLow = 0x80;
    UTF8 secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuationCount = 1;
        ch = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuationCount = 2;
        ch = lead & 0x0Fu;
        if (lead == 0xE0) {
            secondLow = 0xA0;
        } else if (lead == 0xED) {
            secondHigh = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuationCount = 3;
        ch = lead & 0x07u;
        if (lead == 0xF0) {
            secondLow = 0x90;
        } else if (lead == 0xF4) {
            secondHigh = 0x8F;
        }
    } else {
        return DecodeStatus::illegal;
    }
    for (int i = 0; i < continuationCount; ++i) {
        if (source == sourceEnd) {
            return DecodeStatus::truncated;
        }
        const UTF8 byte = *source;
        const UTF8 low = (i == 0) ? secondLow : UTF8{0x80};
        const UTF8 high = (i == 0) ? secondHigh : UTF8{0xBF};
        if (byte < low || byte > high) {
            return DecodeStatus::illegal;
        }
        ch = (ch << 6) | (byte & 0x3Fu);
        ++source;
    }
    return DecodeStatus::ok;
}

// Encoders receive only valid code points and return false when the target has no room.

bool EncodeOne(UTF32 ch, UTF32*& target, UTF32* targetEnd)
{
    if (target == targetEnd) {
        return false;
    }
    *target++ = ch;
    return true;
}

bool EncodeOne(UTF32 ch, UTF16*& target, UTF16* targetEnd)
{
    if (ch < 0x10000) {
        if (target == targetEnd) {
            return false;
        }
        *target++ = static_cast<UTF16>(ch);
        return true;
    }
    if (targetEnd - target < 2) {
        return false;
    }
    const UTF32 offset = ch - 0x10000;
    *target++ = static_cast<UTF16>(kHighSurrogateFirst + (offset >> 10));
    *target++ = static_cast<UTF16>(kLowSurrogateFirst + (offset & 0x3FFu));
    return true;
}

bool EncodeOne(UTF32 ch, UTF8*& target, UTF8* targetEnd)
{
    int length = 4;
    UTF8 leadMark = 0xF0;
    if (ch < 0x80) {
        length = 1;
        leadMark = 0x00;
    } else if (ch < 0x800) {
        length = 2;
        leadMark = 0xC0;
    } else if (ch < 0x10000) {
        length = 3;
        leadMark = 0xE0;
    }
    if (targetEnd - target < length) {
        return false;
    }
    for (int i = length - 1; i > 0; --i) {
        target[i] = static_cast<UTF8>(0x80u | (ch & 0x3Fu));
        ch >>= 6;
    }
    target[0] = static_cast<UTF8>(leadMark | ch);
    target += length;
    return true;
}

template <class Source, class Target>
ConversionResult Convert(const Source** sourceStart, const Source* sourceEnd, Target** targetStart,
                         Target* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const Source* source = *sourceStart;
    Target* target = *targetStart;
    while (source < sourceEnd) {
        const Source* characterStart = source;
        UTF32 ch = 0;
        const DecodeStatus status = DecodeOne(source, sourceEnd, ch);
        if (status == DecodeStatus::truncated) {
            source = characterStart;
            result = sourceExhausted;
            break;
        }
        if (status == DecodeStatus::illegal) {
            if (flags == strictConversion) {
                source = characterStart;
                result = sourceIllegal;
                break;
            }
            ch = kReplacementChar;
        }
        if (!EncodeOne(ch, target, targetEnd)) {
            source = characterStart;
            result = targetExhausted;
            break;
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

} // namespace

ConversionResult ConvertUTF32toUTF16(const UTF32** sourceStart, const UTF32* sourceEnd,
                                     UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags)
{
    return Convert(sourceStart, sourceEnd, targetStart, targetEnd, flags);
}

ConversionResult ConvertUTF16toUTF32(const UTF16** sourceStart, const UTF16* sourceEnd,
                                     UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags)
{
    return Convert(sourceStart, sourceEnd, targetStart, targetEnd, flags);
}

ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags)
{
    return Convert(sourceStart, sourceEnd, targetStart, targetEnd, flags);
}

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags)
{
    return Convert(sourceStart, sourceEnd, targetStart, targetEnd, flags);
}

ConversionResult ConvertUTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags)
{
    return Convert(sourceStart, sourceEnd, targetStart, targetEnd, flags);
}

ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags)
{
    return Convert(sourceStart, sourceEnd, targetStart, targetEnd, flags);
}

Boolean isLegalUTF8Sequence(const UTF8* source, const UTF8* sourceEnd)
{
    if (source == nullptr || source >= sourceEnd) {
        return 0;
    }
    UTF32 ch = 0;
    return DecodeOne(source, sourceEnd, ch) == DecodeStatus::ok ? 1 : 0;
}
