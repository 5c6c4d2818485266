/*
 * Reads typed fields out of one manifest JSON object and files every problem into a shared
 * ManifestContext instead of stopping at the first. ManifestPath carries the same place three
 * ways: as a message name, as a JSON pointer for finding it in the text, and as a kind shared by
 * every item of a list. Every typed reader goes through CManifestFields::Use, which records the
 * key both as asked for and as known for its kind. Because of that record, CheckUnknownKeys must
 * run after all readers of an object, and its suggestions come from NearestName's case-insensitive
 * edit distance. File fields resolve relative paths against the context's base directory and load
 * the bytes with ReadWholeFile.
 */
#include "kivpack/ManifestFields.h"

#include "kivpack/ManifestPositions.h"
#include "system/SystemErrorText.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace kiv::kivpack {

namespace {

// ASCII only: bytes outside A–Z, including every byte of a multi-byte UTF-8 character, compare
// exactly.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Levenshtein distance kept in a single row: row[j] holds the distance between the first i
// characters of a and the first j of b, and `diagonal` saves the previous row's row[j-1] before it
// is overwritten. A swap of two letters costs 2, so "widht" against "width" gives 2.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t change = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({change, above + 1, row[j - 1] + 1});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// An integer an int holds (nlohmann keeps non-negative numbers unsigned).
bool FitsInt(const nlohmann::json& item)
{
    // Unsigned means non-negative, so only the upper bound can fail.
    if (item.is_number_unsigned()) {
        return item.get<std::uint64_t>() <= INT32_MAX;
    }
    return item.is_number_integer() && item.get<std::int64_t>() >= INT32_MIN &&
           item.get<std::int64_t>() <= INT32_MAX;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& names)
{
    const std::string nearest = NearestName(word, names);
    return nearest.empty() ? std::string() : "; did you mean \"" + nearest + "\"?";
}

} // namespace

// Appending "width" to {"forms[1]", "/forms/1", "forms[]"} gives {"forms[1].width",
// "/forms/1/width", "forms[].width"}. At the top object, whose name and kind are empty, the key
// stands alone, while the pointer always gains a slash and the key is escaped with PointerToken.
ManifestPath ManifestPath::Member(const std::string& key) const
{
    return {name.empty() ? key : name + "." + key, pointer + "/" + PointerToken(key),
            kind.empty() ? key : kind + "." + key};
}

// Every index shares the kind "forms[]", so known fields and enum names are collected once per
// list rather than once per item.
ManifestPath ManifestPath::Item(std::size_t index) const
{
    return {name + "[" + std::to_string(index) + "]", pointer + "/" + std::to_string(index),
            kind + "[]"};
}

void ManifestContext::Fail(const ManifestPath& at, const std::string& message)
{
    // The top object has an empty name, so messages about it are labelled "(manifest)".
    errors.push_back({at.name.empty() ? "(manifest)" : at.name, at.pointer, false, message});
}

void ManifestContext::FailAtKey(const ManifestPath& at, const std::string& message)
{
    errors.push_back({at.name, at.pointer, true, message});
}

void ManifestContext::FailMissing(const ManifestPath& object, const std::string& key,
                                  const std::string& message)
{
    // The missing key has no place in the text, so the message carries the member's name but the
    // object's pointer.
    errors.push_back({object.Member(key).name, object.pointer, false, message});
}

void ManifestContext::Warn(const ManifestPath& at, const std::string& message)
{
    warnings.push_back({at.name, at.pointer, false, message});
}

std::string NearestName(const std::string& word, const std::vector<std::string>& names)
{
    std::string nearest;
    std::size_t best = 0;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(word, name);
        // Ties keep the earlier name, because only a strictly smaller distance replaces it.
        if (nearest.empty() || distance < best) {
            nearest = name;
            best = distance;
        }
    }
    // For "widht" (5 letters) allowed is max(2, 1) = 2, and "width" is 2 edits away, so it is
    // offered. The best < word.size() test stops a short word from being matched by replacing all
    // of it: "ab" against "xy" is 2 edits and gives nothing.
    const std::size_t allowed = std::max<std::size_t>(2, word.size() / 3);
    return !nearest.empty() && best <= allowed && best < word.size() ? nearest : std::string();
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
                   std::string& reason)
{
    std::error_code ec;
    // The status is checked first so a directory or a device gets its own reason instead of a
    // failed open or read.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        reason = SystemErrorText(EISDIR);
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        reason = "not a regular file";
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    // Cleared so the reason reflects the open's failure rather than an older errno.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = SystemErrorText(errno);
        return false;
    }
    // An empty file resizes to zero, reads nothing and gcount 0 matches, so it succeeds with no
    // bytes.
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A count short of the size taken earlier, such as when the file shrank in between, is a
    // failure.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        reason = "the file ended early or could not be read";
        return false;
    }
    return true;
}

CManifestFields::CManifestFields(const nlohmann::json& object, ManifestPath path,
                                 ManifestContext& context)
    : m_object(object), m_path(std::move(path)), m_context(context)
{
    // operator[] creates an empty set for the kind, so the kind is listed even when no key is
    // read.
    m_context.knownFields[m_path.kind]; // an object without fields is still an object
    // After this failure Use returns null for every key, so the typed readers add no further
    // errors for this object.
    if (!m_object.is_object()) {
        m_context.Fail(m_path, "expected an object");
    }
}

bool CManifestFields::Has(const char* key) const
{
    return m_object.is_object() && m_object.contains(key);
}

const nlohmann::json* CManifestFields::Use(const char* key)
{
    // Recorded before the lookup, even when the key is absent or the value is not an object, so an
    // asked-for key is never reported unknown and is always available as a suggestion.
    m_vUsed.emplace_back(key);
    m_context.knownFields[m_path.kind].insert(key);
    if (!m_object.is_object()) {
        return nullptr;
    }
    auto it = m_object.find(key);
    return it == m_object.end() ? nullptr : &*it;
}

void CManifestFields::Int(const char* key, int& value, int minimum, int maximum)
{
    const nlohmann::json* item = Use(key);
    if (item == nullptr) {
        return;
    }
    // Fractions such as 1.5 are rejected here, before any range check.
    if (!item->is_number_integer()) {
        m_context.Fail(Path(key), "expected an integer");
        return;
    }
    const std::string got = item->dump();
    // With minimum 1 and maximum 100, a value of 250 gives "must be 1..100, got 250". The gentler
    // "must not be negative" is used only for the 0..INT32_MAX range with a negative value.
    if (!FitsInt(*item) || item->get<std::int64_t>() < minimum ||
        item->get<std::int64_t>() > maximum) {
        const bool negative = !item->is_number_unsigned() && item->get<std::int64_t>() < 0;
        const std::string rule =
            minimum == 0 && maximum == INT32_MAX && negative
                ? "must not be negative"
                : "must be " + std::to_string(minimum) + ".." + std::to_string(maximum);
        m_context.Fail(Path(key), rule + ", got " + got);
        return;
    }
    value = static_cast<int>(item->get<std::int64_t>());
}

void CManifestFields::Bool(const char* key, bool& value)
{
    const nlohmann::json* item = Use(key);
    if (item == nullptr) {
        return;
    }
    if (!item->is_boolean()) {
        m_context.Fail(Path(key), "expected true or false");
        return;
    }
    value = item->get<bool>();
}

void CManifestFields::Flag(const char* key, int& value)
{
    const nlohmann::json* item = Use(key);
    if (item == nullptr) {
        return;
    }
    // true and false become 1 and 0; any other integer an int holds is kept as given.
    if (item->is_boolean()) {
        value = item->get<bool>() ? 1 : 0;
    } else if (FitsInt(*item)) {
        value = static_cast<int>(item->get<std::int64_t>());
    } else {
        m_context.Fail(Path(key), "expected true, false or an integer");
    }
}

void CManifestFields::String(const char* key, std::string& value)
{
    const nlohmann::json* item = Use(key);
    if (item == nullptr) {
        return;
    }
    if (!item->is_string()) {
        m_context.Fail(Path(key), "expected a string");
        return;
    }
    value = item->get<std::string>();
}

void CManifestFields::Colour(const char* key, std::uint32_t& value)
{
    const nlohmann::json* item = Use(key);
    if (item == nullptr) {
        return;
    }
    // A non-string becomes empty text and so fails the same shape check as a malformed string.
    const std::string text = item->is_string() ? item->get<std::string>() : std::string();
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        m_context.Fail(Path(key), "expected a colour \"#RRGGBB\"");
        return;
    }
    const auto rgb = static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    const std::uint32_t red = (rgb >> 16) & 0xFF;
    const std::uint32_t green = (rgb >> 8) & 0xFF;
    const std::uint32_t blue = rgb & 0xFF;
    // The byte order is reversed: "#FF8000" parses to 0xFF8000 and is stored as 0x000080FF.
    value = red | (green << 8) | (blue << 16);
}

void CManifestFields::Enum(const char* key, int& value, ManifestNames names)
{
    const nlohmann::json* item = Use(key);
    std::vector<std::string> texts;
    for (const ManifestName& name : names) {
        texts.emplace_back(name.text);
    }
    // Stored before the absence check, so the names for this field kind are known even when no
    // manifest sets it.
    m_context.enumNames[Path(key).kind] = texts;
    if (item == nullptr) {
        return;
    }
    // An integer is taken as is, without checking that any name stands for it.
    if (item->is_number_integer()) {
        if (!FitsInt(*item)) {
            m_context.Fail(Path(key), "integer out of range");
            return;
        }
        value = static_cast<int>(item->get<std::int64_t>());
        return;
    }
    std::string text;
    if (item->is_string()) {
        text = item->get<std::string>();
        for (const ManifestName& name : names) {
            if (text == name.text) {
                value = name.value;
                return;
            }
        }
    }
    // For the record kind table this builds "enciphered", "plain" in quotes, and a text of "plane"
    // adds a suggestion of "plain", one edit away. Non-strings and the empty string get no
    // suggestion.
    std::string choices;
    for (const std::string& name : texts) {
        choices += (choices.empty() ? "\"" : ", \"") + name + "\"";
    }
    m_context.Fail(Path(key), "expected one of " + choices + " or an integer" +
                                  (text.empty() ? std::string() : DidYouMean(text, texts)));
}

bool CManifestFields::File(const char* key, std::vector<unsigned char>& bytes, bool required)
{
    const nlohmann::json* item = Use(key);
    if (item == nullptr) {
        if (required) {
            m_context.FailMissing(m_path, key, "missing (a file path is required)");
        }
        return false;
    }
    if (!item->is_string() || item->get<std::string>().empty()) {
        m_context.Fail(Path(key), "expected a file path");
        return false;
    }
    const std::filesystem::path given = std::filesystem::u8path(item->get<std::string>());
    // Relative paths are joined to the context's base directory; u8path treats the manifest's
    // UTF-8 text as the path's encoding.
    const std::filesystem::path resolved = given.is_absolute() ? given : m_context.baseDir / given;
    std::string reason;
    if (!ReadWholeFile(resolved, bytes, reason)) {
        m_context.Fail(Path(key), "cannot read file \"" + resolved.u8string() + "\": " + reason);
        return false;
    }
    return true;
}

const nlohmann::json* CManifestFields::Child(const char* key)
{
    return Use(key);
}

// Must run after every reader for this object, since a key counts as known only once Use has
// recorded it.
void CManifestFields::CheckUnknownKeys()
{
    if (!m_object.is_object()) {
        return;
    }
    for (const auto& item : m_object.items()) {
        if (std::find(m_vUsed.begin(), m_vUsed.end(), item.key()) == m_vUsed.end()) {
            // Reported at the key rather than its value, with the nearest key that was asked for
            // in this object.
            m_context.FailAtKey(m_path.Member(item.key()),
                                "unknown field" + DidYouMean(item.key(), m_vUsed));
        }
    }
}

} // namespace kiv::kivpack
