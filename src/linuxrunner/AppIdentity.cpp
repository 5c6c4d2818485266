/*
 * Derives a stable identity for a package. The path is canonicalised with realpath, or used as
 * given when that fails. The display name is the title, else a folder name, else "Application".
 * The key joins a slug of that name with a 64-bit FNV-1a hash of the canonical path, written as
 * hex.
 */
#include "linuxrunner/AppIdentity.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kiv::linuxhost {

namespace {

// FNV-1a: stable across builds and systems, unlike std::hash.
std::uint64_t StableHash(const std::string& strText)
{
    // Each byte is read as unsigned, so the hash is the same whether char is signed or not.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : strText) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string Slug(const std::string& strText)
{
    std::string strSlug;
    for (const char c : strText) {
        const auto u = static_cast<unsigned char>(c);
        // ASCII letters become lower case and digits are kept. Any other byte, including each byte
        // of a UTF-8 sequence, becomes a single dash, never a leading one. For example, "My Game
        // 2!" gives "my-game-2-", and the trailing dash is removed.
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            strSlug += c;
        } else if (u >= 'A' && u <= 'Z') {
            strSlug += static_cast<char>(u - 'A' + 'a');
        } else if (!strSlug.empty() && strSlug.back() != '-') {
            strSlug += '-';
        }
        // The length is checked after each append, capping the slug at 48 characters.
        if (strSlug.size() >= 48) {
            break;
        }
    }
    while (!strSlug.empty() && strSlug.back() == '-') {
        strSlug.pop_back();
    }
    // A name with no ASCII letter or digit falls back to a fixed slug.
    return strSlug.empty() ? std::string("kiv-application") : strSlug;
}

// The folder that names the application: APP of APP/Resources/kiv.dat, else the package's own.
std::string FolderName(const std::string& strPath)
{
    std::string strFolder = strPath;
    // The loop climbs at most two levels. For example, "/opt/App/Resources/kiv.dat" skips
    // "Resources" and gives "App", while "/x/Game/kiv.dat" gives "Game". A path with no slash
    // gives an empty name.
    for (int up = 0; up < 2; ++up) {
        const std::size_t slash = strFolder.find_last_of('/');
        if (slash == std::string::npos) {
            return std::string();
        }
        strFolder.resize(slash);
        const std::size_t start = strFolder.find_last_of('/');
        std::string strName = strFolder.substr(start == std::string::npos ? 0 : start + 1);
        if (strName != "Resources" && !strName.empty()) {
            return strName;
        }
    }
    return std::string();
}

} // namespace

SAppIdentity AppIdentityFor(const std::string& strTitle, const std::string& strPackagePath)
{
    std::string strCanonical = strPackagePath;
    const std::unique_ptr<char, decltype(&std::free)> real(
        realpath(strPackagePath.c_str(), nullptr), &std::free);
    if (real) {
        strCanonical = real.get();
    }
    SAppIdentity identity;
    identity.strName = strTitle.empty() ? FolderName(strCanonical) : strTitle;
    if (identity.strName.empty()) {
        identity.strName = "Application";
    }
    identity.strSlug = Slug(identity.strName);
    char hex[17];
    // "%016llx" zero-pads to 16 hex digits, and the 17th byte holds the terminator.
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(StableHash(strCanonical)));
    identity.strKey = identity.strSlug + "-" + hex;
    return identity;
}

} // namespace kiv::linuxhost
