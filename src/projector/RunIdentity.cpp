#include "projector/RunIdentity.h"

#include "projector/RunFolderOwner.h"

#include <cwchar>

namespace kiv::projector {

std::wstring RunFolderName(std::uint32_t number)
{
    wchar_t name[32];
    std::swprintf(name, sizeof name / sizeof name[0], L"wrd%x.~lk", number);
    return name;
}

std::string RunFolderKind(EFlavour flavour)
{
    return flavour == EFlavour::Mac ? "mac-flavour" : "windows-flavour";
}

} // namespace kiv::projector
