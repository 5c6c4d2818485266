// Typed access to one JSON object of the manifest. Every problem is kept (not only the first) with
// the full field name ("forms[1].width") and where it stands in the text, and the keys asked for
// are remembered, so unknown (misspelt) keys are reported with the nearest known one.
#pragma once

#include "kivpack/ManifestNames.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kiv::kivpack {

// A place in the manifest, named three ways.
struct ManifestPath
{
    std::string name;    // as messages show it: "forms[1].width"
    std::string pointer; // as the text is searched: "/forms/1/width"
    std::string kind;    // the same for every item of a list: "forms[].width"

    ManifestPath Member(const std::string& key) const;
    ManifestPath Item(std::size_t index) const;
};

struct ManifestProblem
{
    std::string name;    // the field the message is about
    std::string pointer; // where it shows in the text
    bool atKey = false;  // at the member's key rather than its value
    std::string message;
};

// Shared by all fields of one manifest: where relative paths start, and what was found.
struct ManifestContext
{
    std::filesystem::path baseDir;
    std::vector<ManifestProblem> errors;
    std::vector<ManifestProblem> warnings;
    // Every key asked for, by object kind ("" for the top, "forms[]", "splash"...).
    std::map<std::string, std::set<std::string>> knownFields;
    // The names an enumerated field takes, by field kind ("forms[].kind").
    std::map<std::string, std::vector<std::string>> enumNames;

    bool Failed() const { return !errors.empty(); }
    // About the value at `at`.
    void Fail(const ManifestPath& at, const std::string& message);
    // About the member's key (an unknown or repeated field).
    void FailAtKey(const ManifestPath& at, const std::string& message);
    // About a field missing from `object`: shown at the object.
    void FailMissing(const ManifestPath& object, const std::string& key,
                     const std::string& message);
    void Warn(const ManifestPath& at, const std::string& message);
};

// The known name closest to `word` (ignoring case) when it is close enough to be a slip: at most
// two edits, or a third of the word's length for long words. Empty when none is.
std::string NearestName(const std::string& word, const std::vector<std::string>& names);

class CManifestFields
{
public:
    CManifestFields(const nlohmann::json& object, ManifestPath path, ManifestContext& context);

    bool Has(const char* key) const;
    ManifestPath Path(const char* key) const { return m_path.Member(key); }
    const ManifestPath& Path() const { return m_path; }

    void Int(const char* key, int& value, int minimum = INT32_MIN, int maximum = INT32_MAX);
    void Bool(const char* key, bool& value);
    // A bool or 0/1 into an int field (fade in/out).
    void Flag(const char* key, int& value);
    void String(const char* key, std::string& value);
    // "#RRGGBB" into the stored 0x00BBGGRR order.
    void Colour(const char* key, std::uint32_t& value);
    // One of the names, or any integer.
    void Enum(const char* key, int& value, ManifestNames names);
    // Reads the file the path names; `required` fails when the key is absent. True when the file
    // was read.
    bool File(const char* key, std::vector<unsigned char>& bytes, bool required = false);
    // The sub-value for nested readers; null when absent.
    const nlohmann::json* Child(const char* key);

    // Fails on every key never asked for.
    void CheckUnknownKeys();

    ManifestContext& Context() { return m_context; }

private:
    const nlohmann::json* Use(const char* key);

    const nlohmann::json& m_object;
    ManifestPath m_path;
    ManifestContext& m_context;
    std::vector<std::string> m_vUsed;
};

// Reads a whole file; false with the system's reason when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
                   std::string& reason);

} // namespace kiv::kivpack
