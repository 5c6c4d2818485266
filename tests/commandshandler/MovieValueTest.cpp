// The value grammar read back as the movie reads it, on texts a driver may hand the headless
// runner: anything, not only what the encoders write.
#include "commandshandler/MovieValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using kiv::bridge::DecodeMovieValue;
using kiv::bridge::DecodeWholeMovieValue;
using kiv::bridge::MovieValue;

TEST(MovieValue, UnicodeEscapesAreReadAndBrokenOnesAreNoValue)
{
    EXPECT_EQ(DecodeMovieValue(L"\"caf\\u00e9\"").text, L"caf\u00e9");
    // A pair of escapes is one character wherever wide text holds whole code points.
    const std::wstring strPair = DecodeMovieValue(L"\"\\ud83d\\ude00\"").text;
    EXPECT_EQ(strPair, sizeof(wchar_t) == 4 ? std::wstring(1, static_cast<wchar_t>(0x1F600))
                                            : std::wstring(L"\xD83D\xDE00"));
    for (const wchar_t* pText : {L"\"\\uzz12\"", L"\"\\u12\"", L"\"\\u", L"[\"\\u00\"]"}) {
        EXPECT_EQ(DecodeMovieValue(pText).kind, MovieValue::Kind::Undefined) << pText;
    }
}

TEST(MovieValue, AWholeValueMustFillTheText)
{
    struct SCase
    {
        const wchar_t* text;
        std::optional<MovieValue::Kind> kind;
    };
    const SCase kCases[] = {
        {L"true", MovieValue::Kind::Boolean},
        {L" [1, \"a\"] ", MovieValue::Kind::Array},
        {L"{\"k\": null} // note", MovieValue::Kind::Object},
        {L"42", MovieValue::Kind::Number},
        {L"", std::nullopt},
        {L"main", std::nullopt},
        {L"true story", std::nullopt},
        {L"[1, 2", std::nullopt},
        {L"\"open", std::nullopt},
    };
    for (const SCase& c : kCases) {
        const std::optional<MovieValue> value = DecodeWholeMovieValue(c.text);
        ASSERT_EQ(value.has_value(), c.kind.has_value()) << c.text;
        if (value) {
            EXPECT_EQ(value->kind, *c.kind) << c.text;
        }
    }
}

} // namespace
