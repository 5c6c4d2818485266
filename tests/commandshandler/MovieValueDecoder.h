// The receiving end of a result, as the player and the bridge movie treat it: the player undoes
// the XML escapes of the string element, the movie decodes the value grammar. Lets the tests
// check what a movie finally sees instead of restating the encoder's steps.
#pragma once

#include <string>
#include <vector>

namespace kiv::test {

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

// "&lt;", "&gt;", "&quot;", "&apos;" and "&amp;" back to their characters.
std::wstring UndoPlayerXmlEscapes(const std::wstring& text);

MovieValue DecodeMovieValue(const std::wstring& text);

// Encoded result text -> value, the whole way a result travels.
MovieValue ReceiveResult(const std::wstring& encodedResult);

} // namespace kiv::test
