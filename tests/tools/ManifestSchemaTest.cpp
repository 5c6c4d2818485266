// The JSON Schema editors use for manifests and the reader must know the same fields, and the
// same names for enumerated values.
#include "kivpack/ManifestReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using kiv::kivpack::CManifestReader;
using nlohmann::json;

class ManifestSchemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ifstream in(KIVPACK_MANIFEST_SCHEMA);
        ASSERT_TRUE(in) << KIVPACK_MANIFEST_SCHEMA;
        m_schema = json::parse(in, nullptr, false);
        ASSERT_FALSE(m_schema.is_discarded()) << "the schema is not JSON";
    }

    // The schema a "$ref" points at, followed until there is none.
    const json& Resolve(const json& node) const
    {
        const json* at = &node;
        while (at->is_object() && at->contains("$ref")) {
            const std::string ref = (*at)["$ref"].get<std::string>();
            EXPECT_EQ(ref.rfind("#/", 0), 0U) << ref;
            at = &m_schema.at(json::json_pointer(ref.substr(1)));
        }
        return *at;
    }

    // The node and its "anyOf" alternatives, resolved.
    std::vector<const json*> Alternatives(const json& node) const
    {
        const json& resolved = Resolve(node);
        std::vector<const json*> found = {&resolved};
        if (resolved.contains("anyOf")) {
            for (const json& alternative : resolved["anyOf"]) {
                for (const json* inner : Alternatives(alternative)) {
                    found.push_back(inner);
                }
            }
        }
        return found;
    }

    const json* With(const json& node, const char* keyword) const
    {
        for (const json* alternative : Alternatives(node)) {
            if (alternative->contains(keyword)) {
                return alternative;
            }
        }
        return nullptr;
    }

    // The object schema of a reader's object kind: "" the top, "splash", "forms[]".
    const json* ObjectOf(const std::string& kind) const
    {
        const json* object = With(m_schema, "properties");
        std::size_t at = 0;
        while (object != nullptr && at < kind.size()) {
            const std::size_t end = std::min(kind.find('.', at), kind.size());
            std::string step = kind.substr(at, end - at);
            const bool list = step.size() > 2 && step.compare(step.size() - 2, 2, "[]") == 0;
            if (list) {
                step.resize(step.size() - 2);
            }
            const json& properties = (*object)["properties"];
            if (!properties.contains(step)) {
                return nullptr;
            }
            const json* member = &properties[step];
            if (list) {
                const json* array = With(*member, "items");
                member = array == nullptr ? nullptr : &(*array)["items"];
            }
            object = member == nullptr ? nullptr : With(*member, "properties");
            at = end + 1;
        }
        return object;
    }

    json m_schema;
};

TEST_F(ManifestSchemaTest, EveryObjectHasExactlyTheReadersFields)
{
    const CManifestReader::Vocabulary vocabulary = CManifestReader::KnownVocabulary();
    // The reader's objects, so a new kind cannot slip by unchecked.
    std::set<std::string> kinds;
    for (const auto& [kind, fields] : vocabulary.fields) {
        kinds.insert(kind);
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"", "splash", "trayIcon", "password", "forms[]",
                                            "modules[]", "files[]", "globalVariables[]",
                                            "secureVariables[]", "reservedStrings[]"}));
    for (const auto& [kind, fields] : vocabulary.fields) {
        const json* object = ObjectOf(kind);
        ASSERT_NE(object, nullptr) << "the schema has no object for \"" << kind << "\"";
        std::set<std::string> described;
        for (const auto& item : (*object)["properties"].items()) {
            described.insert(item.key());
        }
        EXPECT_EQ(described, fields) << "\"" << kind << "\"";
        // Editors flag a misspelt field only where the schema allows no others.
        EXPECT_EQ(object->value("additionalProperties", true), false) << "\"" << kind << "\"";
    }
}

TEST_F(ManifestSchemaTest, EnumeratedFieldsOfferTheReadersNames)
{
    const CManifestReader::Vocabulary vocabulary = CManifestReader::KnownVocabulary();
    // target, projectType, eight of a form's fields and the kind of each list of variables.
    EXPECT_EQ(vocabulary.enumNames.size(), 13U);
    for (const auto& [field, names] : vocabulary.enumNames) {
        const std::size_t dot = field.rfind('.');
        const std::string kind = dot == std::string::npos ? "" : field.substr(0, dot);
        const std::string key = field.substr(dot == std::string::npos ? 0 : dot + 1);
        const json* object = ObjectOf(kind);
        ASSERT_NE(object, nullptr) << field;
        ASSERT_TRUE((*object)["properties"].contains(key)) << field;
        std::vector<std::string> offered;
        for (const json* alternative : Alternatives((*object)["properties"][key])) {
            if (alternative->contains("enum") && (*alternative)["enum"].front().is_string()) {
                offered = (*alternative)["enum"].get<std::vector<std::string>>();
            }
        }
        EXPECT_EQ(offered, names) << field;
    }
}

} // namespace
