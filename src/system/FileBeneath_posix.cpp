#include "system/FileBeneath.h"

#include "system/SysStringHelper.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class CDescriptor
{
public:
    explicit CDescriptor(int fd = -1) : m_fd(fd) {}
    ~CDescriptor() { Reset(-1); }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Reset(int fd)
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_fd = fd;
    }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

enum class EKind { Replace, Fresh };

constexpr const char* kLinkRefused = ": is a link; not followed";
constexpr const char* kNotRegular = ": is not a regular file; not written";

// The system reports a refused link as ELOOP, ENOTDIR or EMLINK depending on where it is; look
// at the name itself so the reason always says what was there.
std::string DescribeFailure(int dirfd, const std::string& name, const std::string& shown, int error)
{
    struct stat info
    {
    };
    if (fstatat(dirfd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode)) {
            return shown + kLinkRefused;
        }
        if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
            return shown + kNotRegular;
        }
    }
    return shown + ": " + std::strerror(error);
}

bool OpenFolderBelow(CDescriptor& dir, const std::string& name, const std::string& shown,
                     bool bCreate, mode_t mode, std::string& strError)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(dir.Get(), name.c_str(), flags);
    if (fd < 0 && errno == ENOENT && bCreate) {
        // Someone else creating it in between is fine: it is opened below like any other.
        if (mkdirat(dir.Get(), name.c_str(), mode) != 0 && errno != EEXIST) {
            strError = shown + ": " + std::strerror(errno);
            return false;
        }
        fd = openat(dir.Get(), name.c_str(), flags);
    }
    if (fd < 0) {
        strError = DescribeFailure(dir.Get(), name, shown, errno);
        return false;
    }
    dir.Reset(fd);
    return true;
}

// Takes an open descriptor of what the caller named: keeps it only for a regular file, empties
// it when asked, and turns it into a blocking stream.
FILE* StreamForRegularFile(CDescriptor& file, bool bEmpty, bool bSingleName,
                           const std::string& shown, std::string& strError)
{
    struct stat info
    {
    };
    if (fstat(file.Get(), &info) != 0) {
        strError = shown + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        strError = shown + kNotRegular;
        return nullptr;
    }
    if (bSingleName && info.st_nlink > 1) {
        strError = shown + ": has other names (a hard link); not written";
        return nullptr;
    }
    if (bEmpty && ftruncate(file.Get(), 0) != 0) {
        strError = shown + ": " + std::strerror(errno);
        return nullptr;
    }
    const int flags = fcntl(file.Get(), F_GETFL);
    if (flags < 0 || fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        strError = shown + ": " + std::strerror(errno);
        return nullptr;
    }
    FILE* fp = fdopen(file.Get(), "wb");
    if (fp == nullptr) {
        strError = shown + ": " + std::strerror(errno);
        return nullptr;
    }
    file.Release();
    return fp;
}

FILE* OpenBeneath(const std::wstring& strFolder, const std::wstring& strRelative,
                  bool bCreateFolders, EKind kind, std::string& strError)
{
    strError.clear();
    std::vector<std::wstring> vParts;
    if (!SplitBeneathName(strRelative, L"/", vParts, strError)) {
        return nullptr;
    }
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    const std::string folder = strings.PathToNative(strFolder);
    if (folder.empty()) {
        strError = "no folder given";
        return nullptr;
    }
    CDescriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen()) {
        strError = folder + ": " + std::strerror(errno);
        return nullptr;
    }
    const mode_t folderMode = kind == EKind::Fresh ? 0700 : 0777;
    std::string shown;
    for (std::size_t i = 0; i < vParts.size(); ++i) {
        const std::string name = strings.PathToNative(vParts[i]);
        shown += (i == 0 ? "" : "/") + name;
        if (name.empty()) {
            strError = "a part of the name has no file-system form";
            return nullptr;
        }
        if (i + 1 < vParts.size()) {
            if (!OpenFolderBelow(dir, name, shown, bCreateFolders, folderMode, strError)) {
                return nullptr;
            }
            continue;
        }
        // O_NOFOLLOW also stops a dangling link from creating its target elsewhere; O_NONBLOCK
        // keeps a pipe from holding us until fstat below refuses it; nothing is emptied before
        // the file is known to be a regular one.
        int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        mode_t mode = 0666;
        if (kind == EKind::Fresh) {
            flags |= O_EXCL;
            mode = 0600;
        }
        CDescriptor file(openat(dir.Get(), name.c_str(), flags, mode));
        if (!file.IsOpen()) {
            strError = DescribeFailure(dir.Get(), name, shown, errno);
            return nullptr;
        }
        return StreamForRegularFile(file, kind == EKind::Replace, true, shown, strError);
    }
    return nullptr;
}

} // namespace

FILE* OpenForWritingBeneath(const std::wstring& strFolder, const std::wstring& strRelative,
                            bool bCreateFolders, std::string& strError)
{
    return OpenBeneath(strFolder, strRelative, bCreateFolders, EKind::Replace, strError);
}

FILE* CreateFreshBeneath(const std::wstring& strFolder, const std::wstring& strRelative,
                         bool bCreateFolders, std::string& strError)
{
    return OpenBeneath(strFolder, strRelative, bCreateFolders, EKind::Fresh, strError);
}

FILE* OpenRegularForWriting(const std::wstring& strPath, std::string& strError)
{
    strError.clear();
    const std::string path = CSysStringHelper::GetSingleton().PathToNative(strPath);
    if (path.empty()) {
        strError = "no file name given";
        return nullptr;
    }
    CDescriptor file(
        open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file.IsOpen()) {
        const int error = errno;
        struct stat info
        {
        };
        const bool bOther =
            stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
        strError =
            path + (bOther ? std::string(kNotRegular) : ": " + std::string(std::strerror(error)));
        return nullptr;
    }
    return StreamForRegularFile(file, true, false, path, strError);
}
