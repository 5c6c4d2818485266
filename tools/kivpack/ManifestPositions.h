// Where each value and key of a manifest stands in its text, so an error can point an editor at
// file:line:column. nlohmann::json keeps no positions, so the text (already parsed, hence valid)
// is walked once more; the walk also finds keys given twice, which the parser silently merges.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace kiv::kivpack {

struct TextPosition
{
    std::size_t line = 1;
    std::size_t column = 1; // in characters, not bytes
};

// The line and column of a byte offset; a multi-byte character counts as one column.
TextPosition PositionOfByte(const std::string& text, std::size_t offset);

// A JSON pointer ("/forms/0/width"), escaped as RFC 6901 says ("~0" for "~", "~1" for "/").
std::string PointerToken(const std::string& key);

class CManifestPositions
{
public:
    // `text` must be valid JSON (as the parser accepted it).
    explicit CManifestPositions(const std::string& text);

    struct DuplicateKey
    {
        std::string pointer;    // the member, as for Key()
        std::size_t first = 0;  // byte offset of the key's first appearance
        std::size_t repeat = 0; // and of the later one, whose value the parser kept
    };

    // The start of the value at `pointer`, or of its nearest ancestor that has one.
    TextPosition Value(const std::string& pointer) const;
    // The start of the member's key (its opening quote); the value's start for array items.
    TextPosition Key(const std::string& pointer) const;
    const std::vector<DuplicateKey>& Duplicates() const { return m_vDuplicates; }
    TextPosition At(std::size_t offset) const { return PositionOfByte(m_text, offset); }

private:
    void SkipSpace();
    void Walk(const std::string& pointer, int depth);
    void WalkObject(const std::string& pointer, int depth);
    void WalkArray(const std::string& pointer, int depth);
    void SkipNested();
    std::string ReadString();
    void SkipScalar();
    std::size_t Find(const std::map<std::string, std::size_t>& offsets, std::string pointer) const;

    std::string m_text;
    std::size_t m_at = 0;
    std::map<std::string, std::size_t> m_mValues;
    std::map<std::string, std::size_t> m_mKeys;
    std::vector<DuplicateKey> m_vDuplicates;
};

} // namespace kiv::kivpack
