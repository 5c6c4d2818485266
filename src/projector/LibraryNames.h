// Library file names travel with the package; a name must not lead out of the folder it is
// extracted into.
#pragma once

#include <string>

namespace kiv::projector {

// False for an empty name, an absolute name ("/x", "\x", "C:x") or one with a ".." part, with
// either separator. Subfolder parts ("docs/a.txt") are fine.
bool IsContainedLibraryName(const std::wstring& strName);

} // namespace kiv::projector
