#include "linuxrunner/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <initializer_list>
#include <sys/stat.h>

namespace kiv::linuxhost {

namespace {

// The player keeps each font in its memory; a larger file (a whole CJK collection) costs more
// than its text is worth.
constexpr off_t kLargestFontFile = off_t{32} * 1024 * 1024;

struct SMatch
{
    std::string strFile;
    // Every name the file gives its family: the player knows a font by one of them, not always
    // the English one.
    std::vector<std::string> vFamilies;
};

bool IsFontFile(const std::string& strFile)
{
    const std::size_t dot = strFile.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string strExtension = strFile.substr(dot + 1);
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    struct stat info
    {
    };
    return (strExtension == "ttf" || strExtension == "otf" || strExtension == "ttc") &&
           stat(strFile.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size <= kLargestFontFile;
}

// The best match for a generic family that draws every character given; nothing when the best
// the system has does not.
SMatch Match(const char* pFamily, const char* pLanguage, std::initializer_list<FcChar32> chars)
{
    SMatch match;
    FcPattern* pPattern = FcPatternCreate();
    FcPatternAddString(pPattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(pFamily));
    if (pLanguage != nullptr) {
        FcPatternAddString(pPattern, FC_LANG, reinterpret_cast<const FcChar8*>(pLanguage));
    }
    FcCharSet* pWanted = FcCharSetCreate();
    for (const FcChar32 c : chars) {
        FcCharSetAddChar(pWanted, c);
    }
    if (chars.size() > 0) {
        FcPatternAddCharSet(pPattern, FC_CHARSET, pWanted);
    }
    FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    FcResult result = FcResultNoMatch;
    FcPattern* pFound = FcFontMatch(nullptr, pPattern, &result);
    FcPatternDestroy(pPattern);
    if (pFound != nullptr) {
        FcChar8* pFile = nullptr;
        FcCharSet* pHas = nullptr;
        const bool bCovers = FcPatternGetCharSet(pFound, FC_CHARSET, 0, &pHas) == FcResultMatch &&
                             FcCharSetIsSubset(pWanted, pHas) != FcFalse;
        // The player reads every face of a collection, so a face's names are enough.
        if (bCovers && FcPatternGetString(pFound, FC_FILE, 0, &pFile) == FcResultMatch) {
            match.strFile = reinterpret_cast<const char*>(pFile);
            FcChar8* pName = nullptr;
            for (int i = 0; FcPatternGetString(pFound, FC_FAMILY, i, &pName) == FcResultMatch;
                 ++i) {
                match.vFamilies.emplace_back(reinterpret_cast<const char*>(pName));
            }
        }
        FcPatternDestroy(pFound);
    }
    FcCharSetDestroy(pWanted);
    if (match.vFamilies.empty() || !IsFontFile(match.strFile)) {
        match = SMatch();
    }
    return match;
}

} // namespace

SSystemFonts ChooseSystemFonts()
{
    SSystemFonts fonts;
    if (FcInit() == FcFalse) {
        return fonts;
    }
    // The player draws a text field in one font, the first of a default's list it has, and
    // takes no glyph from another: a font that draws CJK text as well as Latin goes first, so
    // that text in either shows (Latin letters then come in that font's design). Each default
    // gets only the font it will use, since the player reads every file it is given at start.
    const std::initializer_list<FcChar32> latin = {'A', 'a'};
    const std::initializer_list<FcChar32> wide = {'A', 'a', 0x3042, 0x65E5, 0x672C, 0x2713};
    const std::initializer_list<FcChar32> cjk = {'A', 'a', 0x3042, 0x65E5, 0x672C};
    const auto widest = [&](const char* pFamily) {
        SMatch match = Match(pFamily, "ja", wide);
        return match.vFamilies.empty() ? Match(pFamily, "ja", cjk) : match;
    };
    const SMatch wideSans = widest("sans-serif");
    const SMatch wideSerif = widest("serif");
    const SMatch wideMono = widest("monospace");
    const SMatch sans = Match("sans-serif", nullptr, latin);
    const SMatch serif = Match("serif", nullptr, latin);
    const SMatch mono = Match("monospace", nullptr, latin);

    const auto firstOf = [&fonts](std::initializer_list<const SMatch*> matches) {
        for (const SMatch* pMatch : matches) {
            if (pMatch->vFamilies.empty()) {
                continue;
            }
            if (std::find(fonts.vFiles.begin(), fonts.vFiles.end(), pMatch->strFile) ==
                fonts.vFiles.end()) {
                fonts.vFiles.push_back(pMatch->strFile);
            }
            return pMatch->vFamilies;
        }
        return std::vector<std::string>();
    };
    const std::pair<const char*, std::vector<std::string>> defaults[] = {
        {"sans", firstOf({&wideSans, &sans})},
        {"serif", firstOf({&wideSerif, &serif})},
        {"typewriter", firstOf({&wideMono, &mono})},
        {"japaneseGothic", firstOf({&wideSans, &sans})},
        {"japaneseGothicMono", firstOf({&wideMono, &mono})},
        {"japaneseMincho", firstOf({&wideSerif, &serif})},
    };
    for (const auto& [pName, vChain] : defaults) {
        if (!vChain.empty()) {
            fonts.page.vDefaults.emplace_back(pName, vChain);
        }
    }
    fonts.page.count = fonts.vFiles.size();
    return fonts;
}

} // namespace kiv::linuxhost
