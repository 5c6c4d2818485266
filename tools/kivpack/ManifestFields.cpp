#include "kivpack/ManifestFields.h"

#include "system/SystemErrorText.h"

#include <cerrno>
#include <fstream>

namespace kiv::kivpack {

void ManifestContext::Fail(const std::string& field, const std::string& message)
{
    if (error.empty()) {
        error = field + ": " + message;
    }
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes,
                   std::string& reason)
{
    std::error_code ec;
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
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = SystemErrorText(errno);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        reason = "the file ended early or could not be read";
        return false;
    }
    return true;
}

CManifestFields::CManifestFields(const nlohmann::json& object, std::string prefix,
                                 ManifestContext& context)
    : m_object(object), m_prefix(std::move(prefix)), m_context(context)
{
    if (!m_object.is_object()) {
        m_context.Fail(m_prefix.empty() ? "(manifest)" : m_prefix, "expected an object");
    }
}

bool CManifestFields::Has(const char* key) const
{
    return m_object.is_object() && m_object.contains(key);
}

std::string CManifestFields::FieldName(const char* key) const
{
    return m_prefix.empty() ? key : m_prefix + "." + key;
}

const nlohmann::json* CManifestFields::Use(const char* key)
{
    m_sUsed.insert(key);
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
    if (!item->is_number_integer()) {
        m_context.Fail(FieldName(key), "expected an integer");
        return;
    }
    const auto number = item->get<std::int64_t>();
    if (number < minimum || number > maximum) {
        m_context.Fail(FieldName(key), "must be " + std::to_string(minimum) + ".." +
                                           std::to_string(maximum) + ", got " +
                                           std::to_string(number));
        return;
    }
    value = static_cast<int>(number);
}

void CManifestFields::Bool(const char* key, bool& value)
{
    const nlohmann::json* item = Use(key);
    if (item == nullptr) {
        return;
    }
    if (!item->is_boolean()) {
        m_context.Fail(FieldName(key), "expected true or false");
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
    if (item->is_boolean()) {
        value = item->get<bool>() ? 1 : 0;
    } else if (item->is_number_integer()) {
        value = static_cast<int>(item->get<std::int64_t>());
    } else {
        m_context.Fail(FieldName(key), "expected true, false or an integer");
    }
}

void CManifestFields::String(const char* key, std::string& value)
{
    const nlohmann::json* item = Use(key);
    if (item == nullptr) {
        return;
    }
    if (!item->is_string()) {
        m_context.Fail(FieldName(key), "expected a string");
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
    const std::string text = item->is_string() ? item->get<std::string>() : std::string();
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        m_context.Fail(FieldName(key), "expected a colour \"#RRGGBB\"");
        return;
    }
    const auto rgb = static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    const std::uint32_t red = (rgb >> 16) & 0xFF;
    const std::uint32_t green = (rgb >> 8) & 0xFF;
    const std::uint32_t blue = rgb & 0xFF;
    value = red | (green << 8) | (blue << 16);
}

void CManifestFields::Enum(const char* key, int& value, ManifestNames names)
{
    const nlohmann::json* item = Use(key);
    if (item == nullptr) {
        return;
    }
    if (item->is_number_integer()) {
        const auto number = item->get<std::int64_t>();
        if (number < INT32_MIN || number > INT32_MAX) {
            m_context.Fail(FieldName(key), "integer out of range");
            return;
        }
        value = static_cast<int>(number);
        return;
    }
    std::string choices;
    if (item->is_string()) {
        const std::string text = item->get<std::string>();
        for (const ManifestName& name : names) {
            if (text == name.text) {
                value = name.value;
                return;
            }
        }
    }
    for (const ManifestName& name : names) {
        choices += std::string(choices.empty() ? "" : ", ") + "\"" + name.text + "\"";
    }
    m_context.Fail(FieldName(key), "expected one of " + choices + " or an integer");
}

void CManifestFields::File(const char* key, std::vector<unsigned char>& bytes, bool required)
{
    const nlohmann::json* item = Use(key);
    if (item == nullptr) {
        if (required) {
            m_context.Fail(FieldName(key), "missing (a file path is required)");
        }
        return;
    }
    if (!item->is_string() || item->get<std::string>().empty()) {
        m_context.Fail(FieldName(key), "expected a file path");
        return;
    }
    const std::filesystem::path given = std::filesystem::u8path(item->get<std::string>());
    const std::filesystem::path resolved = given.is_absolute() ? given : m_context.baseDir / given;
    std::string reason;
    if (!ReadWholeFile(resolved, bytes, reason)) {
        m_context.Fail(FieldName(key),
                       "cannot read file \"" + resolved.u8string() + "\": " + reason);
    }
}

const nlohmann::json* CManifestFields::Child(const char* key)
{
    return Use(key);
}

void CManifestFields::CheckUnknownKeys()
{
    if (!m_object.is_object()) {
        return;
    }
    for (const auto& item : m_object.items()) {
        if (m_sUsed.count(item.key()) == 0) {
            m_context.Fail(FieldName(item.key().c_str()), "unknown field");
            return;
        }
    }
}

} // namespace kiv::kivpack
