/*
 * Builds an identifier in one pass over the caption, testing each character first against the
 * flavour's drop set and then against its set of characters to write as "_".
 */
#include "commandshandler/MenuIdentifier.h"

namespace kiv::events {

std::wstring MenuItemIdentifier(const std::wstring& caption, EFlavour flavour)
{
    const std::wstring dropped = flavour == EFlavour::Windows ? L"&()," : L"&";
    const std::wstring underscored = flavour == EFlavour::Windows ? L"\".{} " : L"(),\".{} ";
    std::wstring identifier;
    identifier.reserve(caption.size());
    for (const wchar_t ch : caption) {
        // Dropping is tested first, so a character in both sets would vanish; the two sets here
        // share no character.
        if (dropped.find(ch) != std::wstring::npos) {
            continue;
        }
        identifier += underscored.find(ch) != std::wstring::npos ? L'_' : ch;
    }
    return identifier;
}

} // namespace kiv::events
