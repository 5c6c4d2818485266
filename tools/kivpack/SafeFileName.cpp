#include "kivpack/SafeFileName.h"

namespace kiv::kivpack {

std::string SafeFileName(const std::string& name)
{
    std::string safe;
    safe.reserve(name.size());
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unsafe = c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F;
        safe.push_back(unsafe ? '_' : c);
    }
    if (safe.empty() || safe == "." || safe == "..") {
        return "_";
    }
    return safe;
}

std::string ShortenedFileName(const std::string& name, std::size_t maxBytes)
{
    if (name.size() <= maxBytes) {
        return name;
    }
    // An extension tells what the file is; a long "extension" is just part of the name.
    constexpr std::size_t kLongestExtension = 16;
    std::string extension;
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= kLongestExtension &&
        name.size() - dot < maxBytes) {
        extension = name.substr(dot);
    }
    std::size_t cut = maxBytes - extension.size();
    // Back up over UTF-8 continuation bytes so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return name.substr(0, cut) + extension;
}

} // namespace kiv::kivpack
