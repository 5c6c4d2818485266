// The run's temporary folder holds the unscrambled movies: only the user running the application
// may read it. Other users get no access to the folder, nor to a file in it.
#pragma once

#include <string>

namespace kiv::projector {

// Creates the folder, which must not exist yet, with access for its owner only.
bool CreatePrivateFolder(const std::wstring& strPath);
// Leaves the file readable and writable by its owner only.
void RestrictToOwner(const std::wstring& strPath);

} // namespace kiv::projector
