// Typed access to one JSON object of the manifest. Remembers the first error with the full field
// name ("forms[1].width") and which keys were used, so unknown (misspelt) keys are reported.
#pragma once

#include "kivpack/ManifestNames.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kiv::kivpack {

// Shared by all fields of one manifest: where relative paths start and the first error.
struct ManifestContext
{
    std::filesystem::path baseDir;
    std::string error;
    std::vector<std::string> warnings;

    bool Failed() const { return !error.empty(); }
    void Fail(const std::string& field, const std::string& message);
};

class CManifestFields
{
public:
    CManifestFields(const nlohmann::json& object, std::string prefix, ManifestContext& context);

    bool Has(const char* key) const;
    std::string FieldName(const char* key) const;

    void Int(const char* key, int& value, int minimum = INT32_MIN, int maximum = INT32_MAX);
    void Bool(const char* key, bool& value);
    // A bool or 0/1 into an int field (fade in/out).
    void Flag(const char* key, int& value);
    void String(const char* key, std::string& value);
    // "#RRGGBB" into the stored 0x00BBGGRR order.
    void Colour(const char* key, std::uint32_t& value);
    // One of the names, or any integer.
    void Enum(const char* key, int& value, ManifestNames names);
    // Reads the file the path names; `required` fails when the key is absent.
    void File(const char* key, std::vector<unsigned char>& bytes, bool required = false);
    // The sub-value for nested readers; null when absent.
    const nlohmann::json* Child(const char* key);

    // Fails on keys never asked for.
    void CheckUnknownKeys();

    ManifestContext& Context() { return m_context; }

private:
    const nlohmann::json* Use(const char* key);

    const nlohmann::json& m_object;
    std::string m_prefix;
    ManifestContext& m_context;
    std::set<std::string> m_sUsed;
};

// Reads a whole file; false with the system's reason when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
                   std::string& reason);

} // namespace kiv::kivpack
