// The receiving end of a result, as the player and the bridge movie treat it: the player undoes
// the XML escapes of the string element, the movie decodes the value grammar. Tests check what a
// movie finally sees with it, and the headless runner shows drivers the same values.
#pragma once

#include "commandshandler/PlayerXml.h"

#include <optional>
#include <string>
#include <vector>

namespace kiv::bridge {

struct MovieValue
{
    enum class Kind { Undefined, Null, Boolean, Number, String, Date, Xml, Array, Object };

    Kind kind = Kind::Undefined;
    // String, Xml: the text; Number, Date: the digits; Boolean: "true" or "false".
    std::wstring text;
    // Array elements, or object values in key order of appearance.
    std::vector<MovieValue> elements;
    std::vector<std::wstring> keys;
};

// The first value of the text; Undefined where the grammar has none.
MovieValue DecodeMovieValue(const std::wstring& text);

// The value when the text holds exactly one (white space and comments around it allowed).
std::optional<MovieValue> DecodeWholeMovieValue(const std::wstring& text);

// Encoded result text -> value, the whole way a result travels.
MovieValue ReceiveResult(const std::wstring& encodedResult);

} // namespace kiv::bridge
