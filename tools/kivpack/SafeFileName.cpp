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

} // namespace kiv::kivpack
