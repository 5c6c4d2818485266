// Where an application's web storage (its local SharedObjects) lives between runs: a folder of
// its own below the user's data folder, readable by no one else.
#pragma once

#include <string>

namespace kiv::linuxhost {

// DATA/kiv/KEY, where DATA is pDataHome when it is an absolute path (XDG_DATA_HOME), else
// pHome + "/.local/share". Empty when neither gives an absolute folder or the key is not a plain
// name. Either pointer may be null.
std::string AppStorageFolder(const char* pDataHome, const char* pHome, const std::string& strKey);

// Makes strFolder (and each missing folder above it) with mode 0700. The last two levels must
// end up plain folders of this user, not links, and are narrowed to 0700 when they were wider.
// False with the reason in strWhy (one line).
bool MakePrivateFolder(const std::string& strFolder, std::string& strWhy);

} // namespace kiv::linuxhost
