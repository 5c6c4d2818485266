#include "projector/RunFolderOwner.h"

#include "system/SysStringHelper.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kiv::projector {

const wchar_t* const kRunFolderLockName = L"owner.lock";

namespace {

constexpr char kClaimWord[] = "kiv-run";

// Paths keep the file system's own bytes, whatever their name.
std::string Narrow(const std::wstring& strText)
{
    return CSysStringHelper::GetSingleton().PathToNative(strText);
}

// "wrd" + hexadecimal digits + ".~lk", the only names a run folder gets.
bool LooksLikeRunFolder(const std::string& strName)
{
    const std::string strStart = "wrd";
    const std::string strEnd = ".~lk";
    if (strName.size() <= strStart.size() + strEnd.size() ||
        strName.compare(0, strStart.size(), strStart) != 0 ||
        strName.compare(strName.size() - strEnd.size(), strEnd.size(), strEnd) != 0) {
        return false;
    }
    for (std::size_t i = strStart.size(); i < strName.size() - strEnd.size(); ++i) {
        if (std::strchr("0123456789abcdef", strName[i]) == nullptr) {
            return false;
        }
    }
    return true;
}

// "kiv-run KIND PID\n" with a positive process id, written to its end.
bool IsCompleteClaim(const std::string& strClaim, const std::string& strKind)
{
    const std::string strStart = std::string(kClaimWord) + " " + strKind + " ";
    if (strClaim.size() <= strStart.size() + 1 || strClaim.back() != '\n' ||
        strClaim.compare(0, strStart.size(), strStart) != 0) {
        return false;
    }
    const std::string strPid =
        strClaim.substr(strStart.size(), strClaim.size() - strStart.size() - 1);
    if (strPid.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    char* pEnd = nullptr;
    const long pid = std::strtol(strPid.c_str(), &pEnd, 10);
    return pEnd != nullptr && *pEnd == '\0' && pid > 0;
}

// Whether the folder's claim names strKind and its owner's lock is gone. Only a claim that was
// written in full counts: the owner writes it after taking the lock, so an empty or partial
// file belongs to a run that is still starting.
bool IsAbandoned(const fs::path& folder, const std::string& strKind)
{
    struct stat info = {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        return false;
    }
    const fs::path lock = folder / Narrow(kRunFolderLockName);
    const int fd = open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    bool bAbandoned = false;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        char text[256] = {};
        const ssize_t got = read(fd, text, sizeof text - 1);
        bAbandoned =
            got > 0 && IsCompleteClaim(std::string(text, static_cast<std::size_t>(got)), strKind);
        flock(fd, LOCK_UN);
    }
    close(fd);
    return bAbandoned;
}

} // namespace

CRunFolderOwner::~CRunFolderOwner()
{
    if (m_handle >= 0) {
        close(static_cast<int>(m_handle));
    }
}

bool CRunFolderOwner::Claim(const std::wstring& strFolder, const std::string& strKind)
{
    Release();
    const std::string strLock = Narrow(strFolder) + "/" + Narrow(kRunFolderLockName);
    // Close-on-exec: a process the run starts must not keep the lock after the run is gone.
    const int fd = open(strLock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    char text[128];
    const int length = std::snprintf(text, sizeof text, "%s %s %ld\n", kClaimWord, strKind.c_str(),
                                     static_cast<long>(getpid()));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || length <= 0 ||
        write(fd, text, static_cast<std::size_t>(length)) != length) {
        close(fd);
        unlink(strLock.c_str());
        return false;
    }
    m_handle = fd;
    m_strLockPath = CSysStringHelper::GetSingleton().PathFromNative(strLock);
    return true;
}

void CRunFolderOwner::Release()
{
    if (m_handle < 0) {
        return;
    }
    // Unlinked while still locked, so no other run ever sees this folder unlocked with a claim.
    unlink(Narrow(m_strLockPath).c_str());
    close(static_cast<int>(m_handle));
    m_handle = -1;
    m_strLockPath.clear();
}

int RemoveAbandonedRunFolders(const std::wstring& strBase, const std::string& strKind)
{
    int removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(Narrow(strBase)), error), end; !error && it != end;
         it.increment(error)) {
        const fs::path folder = it->path();
        if (!LooksLikeRunFolder(folder.filename().string()) || !IsAbandoned(folder, strKind)) {
            continue;
        }
        std::error_code ignored;
        if (fs::remove_all(folder, ignored) > 0 && !ignored) {
            ++removed;
        }
    }
    return removed;
}

} // namespace kiv::projector
