#include "linuxrunner/AppStorage.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv::linuxhost {

namespace {

bool IsPlainName(const std::string& strName)
{
    return !strName.empty() && strName != "." && strName != ".." &&
           strName.find('/') == std::string::npos;
}

// A folder of this user that no one else reaches; an existing one that is wider is narrowed.
bool CheckOwnFolder(const std::string& strPath, std::string& strWhy)
{
    struct stat info
    {
    };
    if (lstat(strPath.c_str(), &info) != 0) {
        strWhy = strPath + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        strWhy = strPath + " is not a folder";
        return false;
    }
    if (info.st_uid != geteuid()) {
        strWhy = strPath + " belongs to another user";
        return false;
    }
    if ((info.st_mode & 077) != 0 && chmod(strPath.c_str(), 0700) != 0) {
        strWhy = strPath + ": cannot make it private: " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

std::string AppStorageFolder(const char* pDataHome, const char* pHome, const std::string& strKey)
{
    if (!IsPlainName(strKey)) {
        return std::string();
    }
    std::string strData;
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base directory rules say.
    if (pDataHome != nullptr && pDataHome[0] == '/') {
        strData = pDataHome;
    } else if (pHome != nullptr && pHome[0] == '/') {
        strData = std::string(pHome) + "/.local/share";
    } else {
        return std::string();
    }
    while (strData.size() > 1 && strData.back() == '/') {
        strData.pop_back();
    }
    return strData + "/kiv/" + strKey;
}

bool MakePrivateFolder(const std::string& strFolder, std::string& strWhy)
{
    if (strFolder.empty() || strFolder[0] != '/') {
        strWhy = "no absolute folder to keep the data in";
        return false;
    }
    std::size_t levels = 0;
    for (std::size_t at = 1; at <= strFolder.size(); ++at) {
        if (at != strFolder.size() && strFolder[at] != '/') {
            continue;
        }
        const std::string strLevel = strFolder.substr(0, at);
        if (mkdir(strLevel.c_str(), 0700) != 0 && errno != EEXIST) {
            strWhy = strLevel + ": " + std::strerror(errno);
            return false;
        }
        ++levels;
    }
    // The application's folder and the one that gathers every application's: these two are ours.
    const std::size_t slash = strFolder.find_last_of('/');
    if (levels >= 2 && slash > 0 && !CheckOwnFolder(strFolder.substr(0, slash), strWhy)) {
        return false;
    }
    return CheckOwnFolder(strFolder, strWhy);
}

} // namespace kiv::linuxhost
