// Ordered tables of text replacements. The bridge's escapes are decoded in a fixed order, and the
// tables keep their tokens built once instead of once per use.
#pragma once

#include "system/SysStringHelper.h"

#include <string>
#include <vector>

namespace kiv::bridge {

struct TextReplacement
{
    std::wstring from;
    std::wstring to;
};

inline void ReplaceInOrder(std::wstring& text, const std::vector<TextReplacement>& replacements)
{
    for (const TextReplacement& replacement : replacements) {
        CSysStringHelper::GetSingleton().Replace(text, replacement.from, replacement.to);
    }
}

} // namespace kiv::bridge
