#include "system/SysStringHelper.h"

#include "system/ConvertUTF.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <type_traits>
#include <vector>

// Shared by every thread without a lock: it must stay free of state.
static_assert(std::is_empty_v<CSysStringHelper>);

namespace {

// The platform's wide code unit as the converter sees it.
using WideUnit = std::conditional_t<sizeof(wchar_t) == 2, UTF16, UTF32>;

static_assert(sizeof(WideUnit) == sizeof(wchar_t), "wide text is UTF-16 or UTF-32");

// Overloads pick the converter for the platform's unit width.
[[maybe_unused]] ConversionResult WideToUTF8(const UTF16** source, const UTF16* sourceEnd,
                                             UTF8** target, UTF8* targetEnd, ConversionFlags flags)
{
    return ConvertUTF16toUTF8(source, sourceEnd, target, targetEnd, flags);
}

[[maybe_unused]] ConversionResult WideToUTF8(const UTF32** source, const UTF32* sourceEnd,
                                             UTF8** target, UTF8* targetEnd, ConversionFlags flags)
{
    return ConvertUTF32toUTF8(source, sourceEnd, target, targetEnd, flags);
}

[[maybe_unused]] ConversionResult UTF8ToWide(const UTF8** source, const UTF8* sourceEnd,
                                             UTF16** target, UTF16* targetEnd,
                                             ConversionFlags flags = lenientConversion)
{
    return ConvertUTF8toUTF16(source, sourceEnd, target, targetEnd, flags);
}

[[maybe_unused]] ConversionResult UTF8ToWide(const UTF8** source, const UTF8* sourceEnd,
                                             UTF32** target, UTF32* targetEnd,
                                             ConversionFlags flags = lenientConversion)
{
    return ConvertUTF8toUTF32(source, sourceEnd, target, targetEnd, flags);
}

// Text that is all ASCII is the same in UTF-8 and in wide units, unit for byte: most of what
// crosses the bridge is, and then needs no converter and no scratch buffers.
template <typename Text> bool IsAscii(const Text& text)
{
    unsigned long long above = 0;
    for (const auto unit : text) {
        above |= static_cast<unsigned long long>(
                     static_cast<std::make_unsigned_t<decltype(unit)>>(unit)) >>
                 7;
    }
    return above == 0;
}

std::vector<WideUnit> ToUnits(const std::wstring& text)
{
    return std::vector<WideUnit>(text.begin(), text.end());
}

// Strict: converts as far as it goes, false when it stopped early. Lenient: converts everything,
// U+FFFD standing for each unit without a UTF-8 form.
bool AppendUTF8(const std::wstring& strWide, std::string& strUTF8,
                ConversionFlags flags = strictConversion)
{
    if (strWide.empty()) {
        return true;
    }
    if (IsAscii(strWide)) {
        strUTF8.append(strWide.begin(), strWide.end());
        return true;
    }
    const std::vector<WideUnit> vUnits = ToUnits(strWide);
    // Four bytes cover one UTF-32 unit; three cover one UTF-16 unit (a pair takes four).
    std::vector<UTF8> vBytes(vUnits.size() * 4);
    const WideUnit* source = vUnits.data();
    UTF8* target = vBytes.data();
    const ConversionResult result =
        WideToUTF8(&source, source + vUnits.size(), &target, target + vBytes.size(), flags);
    strUTF8.append(reinterpret_cast<const char*>(vBytes.data()),
                   static_cast<std::size_t>(target - vBytes.data()));
    if (flags == lenientConversion && result == sourceExhausted) {
        // Only a high surrogate as the last unit is left over.
        strUTF8 += "\xEF\xBF\xBD";
        return true;
    }
    return result == conversionOK;
}

// The units PathFromNative gives the bytes that are not UTF-8.
constexpr wchar_t kPathByteBase = 0xDC00;
constexpr wchar_t kPathByteFirst = 0xDC80;
constexpr wchar_t kPathByteLast = 0xDCFF;

bool IsHighSurrogate(wchar_t unit)
{
    return static_cast<unsigned long>(unit) >= 0xD800 && static_cast<unsigned long>(unit) <= 0xDBFF;
}

} // namespace

std::wstring CSysStringHelper::PathFromNative(const std::string& strNative) const
{
    if (IsAscii(strNative)) {
        return std::wstring(strNative.begin(), strNative.end());
    }
    std::vector<WideUnit> vUnits(strNative.size());
    const UTF8* source = reinterpret_cast<const UTF8*>(strNative.data());
    const UTF8* const sourceEnd = source + strNative.size();
    WideUnit* target = vUnits.data();
    WideUnit* const targetEnd = target + vUnits.size();
    while (source < sourceEnd) {
        // Strict: stops at the first byte that does not start a whole, well-formed character.
        const ConversionResult result =
            UTF8ToWide(&source, sourceEnd, &target, targetEnd, strictConversion);
        if (result == conversionOK) {
            break;
        }
        *target++ = static_cast<WideUnit>(kPathByteBase + *source++);
    }
    return std::wstring(vUnits.data(), target);
}

std::string CSysStringHelper::PathToNative(const std::wstring& strPath) const
{
    std::string strNative;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= strPath.size(); ++i) {
        const bool bEnd = i == strPath.size();
        // In UTF-16 such a unit after a high surrogate is the second half of a character.
        const bool bByte = !bEnd && strPath[i] >= kPathByteFirst && strPath[i] <= kPathByteLast &&
                           (sizeof(wchar_t) != 2 || i == 0 || !IsHighSurrogate(strPath[i - 1]));
        if (!bEnd && !bByte) {
            continue;
        }
        if (i > runStart && !AppendUTF8(strPath.substr(runStart, i - runStart), strNative)) {
            return std::string();
        }
        if (bByte) {
            strNative.push_back(static_cast<char>(strPath[i] - kPathByteBase));
        }
        runStart = i + 1;
    }
    return strNative;
}

std::wstring CSysStringHelper::FromUTF8(const std::string& strUTF8) const
{
    if (strUTF8.empty()) {
        return std::wstring();
    }
    if (IsAscii(strUTF8)) {
        return std::wstring(strUTF8.begin(), strUTF8.end());
    }
    // Every byte yields at most one unit, so the target never runs out.
    std::vector<WideUnit> vUnits(strUTF8.size());
    const UTF8* source = reinterpret_cast<const UTF8*>(strUTF8.data());
    const UTF8* sourceEnd = source + strUTF8.size();
    WideUnit* target = vUnits.data();
    const ConversionResult result = UTF8ToWide(&source, sourceEnd, &target, target + vUnits.size());
    std::wstring strWide(vUnits.data(), target);
    if (result == sourceExhausted) {
        // A character cut off at the end is one more malformed piece.
        strWide.push_back(static_cast<wchar_t>(0xFFFD));
    }
    return strWide;
}

std::string CSysStringHelper::ToUTF8(const std::wstring& strWide) const
{
    std::string strUTF8;
    if (!AppendUTF8(strWide, strUTF8)) {
        return std::string();
    }
    return strUTF8;
}

std::string CSysStringHelper::ToUTF8Replacing(const std::wstring& strWide) const
{
    std::string strUTF8;
    AppendUTF8(strWide, strUTF8, lenientConversion);
    return strUTF8;
}

bool CSysStringHelper::NativeToUTF8(const std::wstring& strNative, std::string& strUTF8) const
{
    return AppendUTF8(strNative, strUTF8);
}

bool CSysStringHelper::UTF8ToNative(const std::string& strUTF8, std::wstring& strNative) const
{
    strNative = FromUTF8(strUTF8);
    return true;
}

void CSysStringHelper::Replace(std::wstring& strResult, const std::wstring& strOld,
                               const std::wstring& strNew) const
{
    if (strOld.empty()) {
        return;
    }
    std::size_t position = strResult.find(strOld);
    if (position == std::wstring::npos) {
        return;
    }
    // One pass into a new buffer: replacing in place shifts the tail at every hit, which makes
    // long texts with many hits (the module description) quadratic.
    std::wstring replaced;
    replaced.reserve(strResult.size() + (strNew.size() > strOld.size() ? strResult.size() / 4 : 0));
    std::size_t copiedUpTo = 0;
    while (position != std::wstring::npos) {
        replaced.append(strResult, copiedUpTo, position - copiedUpTo);
        replaced.append(strNew);
        copiedUpTo = position + strOld.size();
        position = strResult.find(strOld, copiedUpTo);
    }
    replaced.append(strResult, copiedUpTo, std::wstring::npos);
    strResult.swap(replaced);
}

bool CSysStringHelper::SplitByDelimiter(const std::wstring& strInput,
                                        const std::wstring& strDelimiter,
                                        std::vector<std::wstring>& vStrings,
                                        bool /*bIncludeEmpties*/) const
{
    // Empty pieces are kept whatever the caller asks: positions in split lists carry meaning.
    if (strDelimiter.empty()) {
        vStrings.push_back(strInput);
        return vStrings.size() > 1;
    }
    std::size_t start = 0;
    std::size_t found = strInput.find(strDelimiter);
    while (found != std::wstring::npos) {
        vStrings.push_back(strInput.substr(start, found - start));
        start = found + strDelimiter.size();
        found = strInput.find(strDelimiter, start);
    }
    vStrings.push_back(strInput.substr(start));
    return vStrings.size() > 1;
}

bool CSysStringHelper::SplitByDelimiter(const std::wstring& strInput, wchar_t delimiter,
                                        std::vector<std::wstring>& vStrings,
                                        bool bIncludeEmpties) const
{
    return SplitByDelimiter(strInput, std::wstring(1, delimiter), vStrings, bIncludeEmpties);
}

std::wstring CSysStringHelper::Join(const std::vector<std::wstring>& vStrings,
                                    const std::wstring& strJoin) const
{
    std::wstring strResult;
    for (std::size_t i = 0; i < vStrings.size(); ++i) {
        if (i > 0) {
            strResult += strJoin;
        }
        strResult += vStrings[i];
    }
    return strResult;
}

int CSysStringHelper::ToInt(std::wstring_view str) const
{
    std::size_t i = 0;
    while (i < str.size() && std::iswspace(static_cast<wint_t>(str[i]))) {
        ++i;
    }
    bool bNegative = false;
    if (i < str.size() && (str[i] == L'-' || str[i] == L'+')) {
        bNegative = str[i] == L'-';
        ++i;
    }
    // Saturates instead of wrapping: numbers arrive as text from movies and may be anything.
    long long value = 0;
    for (; i < str.size() && str[i] >= L'0' && str[i] <= L'9'; ++i) {
        value = value * 10 + (str[i] - L'0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (bNegative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

float CSysStringHelper::ToFloat(const std::wstring& str) const
{
    const double value = std::wcstod(str.c_str(), nullptr);
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX)) {
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    }
    return static_cast<float>(value);
}

std::wstring CSysStringHelper::FromInt(int i) const
{
    const std::string text = std::to_string(i);
    return std::wstring(text.begin(), text.end());
}

std::wstring CSysStringHelper::FromFloat(float f) const
{
    // to_string formats a float as "%f".
    const std::string text = std::to_string(f);
    return std::wstring(text.begin(), text.end());
}
