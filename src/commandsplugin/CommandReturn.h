// Encoders that turn a command's output into the value text the bridge movie decodes: strings,
// numbers, booleans, objects, XML, dates and arrays.
#pragma once

#include <string>

// Holds nothing: the one instance is a constant, so asking for it costs nothing.
class CCommandReturn
{
public:
    static constexpr const CCommandReturn& GetSingleton() { return kInstance; }

    // A text counts as wrapped when its first and last characters are double quotes; a lone
    // double quote is wrapped too.
    std::wstring kivString(const std::wstring& s) const;
    std::wstring kivNumber(const std::wstring& s) const;
    std::wstring kivBoolean(const std::wstring& s) const;
    std::wstring kivObject(const std::wstring& s) const;
    std::wstring kivXML(const std::wstring& s) const;
    std::wstring kivDate(const std::wstring& s) const;
    std::wstring kivArray(const std::wstring& s, const std::wstring& delimiter) const;
    std::wstring kivArrayStr(const std::wstring& s, const std::wstring& delimiter) const;
    std::wstring kivArrayStr2D(const std::wstring& s, const std::wstring& rowDelimiter,
                               const std::wstring& columnDelimiter) const;

private:
    constexpr CCommandReturn() = default;

    static const CCommandReturn kInstance;
};

inline constexpr CCommandReturn CCommandReturn::kInstance{};
