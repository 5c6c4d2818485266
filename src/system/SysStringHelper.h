// Conversions between UTF-8 and the platform's wide text (UTF-16 on Windows, UTF-32 elsewhere)
// and small text utilities.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Holds nothing: the one instance is a constant, so asking for it costs nothing.
class CSysStringHelper
{
public:
    static constexpr const CSysStringHelper& GetSingleton() { return kInstance; }

    // Malformed UTF-8 becomes U+FFFD.
    std::wstring FromUTF8(const std::string& strUTF8) const;
    // Empty when the wide text holds something that has no UTF-8 form (a lone surrogate).
    std::string ToUTF8(const std::wstring& strWide) const;
    // For text shown to a person or a program: a character without a UTF-8 form becomes U+FFFD
    // instead of costing the whole text.
    std::string ToUTF8Replacing(const std::wstring& strWide) const;
    // Appends to strUTF8; stops at the first unconvertible character and returns false, keeping
    // what was appended before it.
    bool NativeToUTF8(const std::wstring& strNative, std::string& strUTF8) const;
    bool UTF8ToNative(const std::string& strUTF8, std::wstring& strNative) const;

    // A file name is bytes, UTF-8 or not, and must reach the system unchanged: bytes that are
    // not UTF-8 become U+DC80 + byte, which no UTF-8 decodes to, and PathToNative turns those
    // back into the bytes. Text shown to people goes through ToUTF8Replacing instead.
    std::wstring PathFromNative(const std::string& strNative) const;
    // Empty when the text holds a character no file name can carry (another lone surrogate).
    std::string PathToNative(const std::wstring& strPath) const;

    void Replace(std::wstring& strResult, const std::wstring& strOld,
                 const std::wstring& strNew) const;
    // Appends the pieces between delimiters (empty pieces always kept); true when vStrings then
    // holds more than one element.
    bool SplitByDelimiter(const std::wstring& strInput, const std::wstring& strDelimiter,
                          std::vector<std::wstring>& vStrings, bool bIncludeEmpties) const;
    bool SplitByDelimiter(const std::wstring& strInput, wchar_t delimiter,
                          std::vector<std::wstring>& vStrings, bool bIncludeEmpties) const;
    std::wstring Join(const std::vector<std::wstring>& vStrings, const std::wstring& strJoin) const;

    int ToInt(std::wstring_view str) const;
    float ToFloat(const std::wstring& str) const;
    std::wstring FromInt(int i) const;
    std::wstring FromFloat(float f) const;

private:
    constexpr CSysStringHelper() = default;

    static const CSysStringHelper kInstance;
};

inline constexpr CSysStringHelper CSysStringHelper::kInstance{};
