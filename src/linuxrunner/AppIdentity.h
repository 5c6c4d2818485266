// Who the application is on this desktop: the name its windows are grouped under and the folder
// its web storage (SharedObjects) is kept in. Two applications never share a key: it carries a
// hash of where the package lies, so two copies of one application keep their data apart, as
// the Flash player keeps local SharedObjects per movie path.
#pragma once

#include <string>

namespace kiv::linuxhost {

struct SAppIdentity
{
    // The application's name for people (the package's title, else its folder's name), UTF-8.
    std::string strName;
    // Lower-case ASCII letters, digits and '-', never empty: a program name and WM class.
    std::string strSlug;
    // strSlug + '-' + 16 hex digits of a hash of the package's canonical path.
    std::string strKey;
};

// strTitle: the package's title, UTF-8 (may be empty); strPackagePath: the package file's path
// as the file system has it. The same two inputs give the same identity on every run.
SAppIdentity AppIdentityFor(const std::string& strTitle, const std::string& strPackagePath);

} // namespace kiv::linuxhost
