/*
 * Opens files read-only for a movie, either below the application folder or by absolute path, and
 * accepts only regular files. Both entry points end in OpenRegular. It checks the type with stat,
 * opens without blocking, and then confirms with fstat that the descriptor has the same device and
 * inode. OpenFileBeneath also resolves the root with realpath, and through /proc/self/fd checks
 * that the opened file's real path lies under it. Failures are split into Missing (nothing there)
 * and Refused (something not served), with a reason in strError. The caller owns any descriptor
 * returned.
 */
#include "linuxrunner/LocalFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv::linuxhost {

namespace {

EOpenOutcome Failed(int error, std::string& strError)
{
    strError = std::strerror(error);
    // Only "no such entry" and "a path part is not a folder" count as Missing; any other error,
    // such as EACCES, is Refused.
    return error == ENOENT || error == ENOTDIR ? EOpenOutcome::Missing : EOpenOutcome::Refused;
}

// The path the open descriptor really names, links resolved; empty when the system does not say.
std::string RealPathOf(int fd)
{
    // The kernel exposes each open descriptor as a link to the path it names.
    const std::string strLink = "/proc/self/fd/" + std::to_string(fd);
    std::string strPath(PATH_MAX, '\0');
    const ssize_t got = readlink(strLink.c_str(), strPath.data(), strPath.size());
    // readlink neither ends the text with NUL nor reports that it cut it, so a result filling the
    // whole buffer may be cut and is treated as unknown.
    if (got <= 0 || static_cast<std::size_t>(got) >= strPath.size()) {
        return std::string();
    }
    strPath.resize(static_cast<std::size_t>(got));
    return strPath;
}

// The type is looked at before anything is opened (opening a device can act on it, opening a
// pipe waits for a writer) and again on what was opened, in case the name changed in between.
EOpenOutcome OpenRegular(const std::string& strPath, SOpenedFile& file, std::string& strError)
{
    struct stat before
    {
    };
    if (stat(strPath.c_str(), &before) != 0) {
        return Failed(errno, strError);
    }
    if (!S_ISREG(before.st_mode)) {
        strError = S_ISDIR(before.st_mode) ? "is a folder, not a file" : "is not a regular file";
        return EOpenOutcome::Refused;
    }
    // O_NONBLOCK keeps a pipe swapped in after the stat from blocking the open, and O_NOCTTY keeps
    // a terminal from becoming the controlling one. O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int fd = open(strPath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Failed(errno, strError);
    }
    struct stat after
    {
    };
    // Device and inode together identify the file, so any difference means the name now leads to
    // something else.
    if (fstat(fd, &after) != 0 || !S_ISREG(after.st_mode) || after.st_dev != before.st_dev ||
        after.st_ino != before.st_ino) {
        close(fd);
        strError = "changed while it was opened";
        return EOpenOutcome::Refused;
    }
    // Blocking is restored only after the checks, so that later reads behave as ordinary reads. If
    // F_GETFL fails, the flag is left as it is.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    file.fd = fd;
    file.size = static_cast<std::uint64_t>(after.st_size);
    return EOpenOutcome::Opened;
}

} // namespace

EOpenOutcome OpenFileBeneath(const std::string& strFolder, const std::string& strName,
                             SOpenedFile& file, std::string& strError)
{
    // Empty and absolute names are refused before the filesystem is touched.
    if (strName.empty() || strName[0] == '/') {
        strError = "not a name below the folder";
        return EOpenOutcome::Refused;
    }
    // realpath given a null buffer allocates the result with malloc, so it is released with
    // std::free.
    const std::unique_ptr<char, decltype(&std::free)> root(realpath(strFolder.c_str(), nullptr),
                                                           &std::free);
    if (!root) {
        strError = "the application's folder " + strFolder + ": " + std::strerror(errno);
        return EOpenOutcome::Missing;
    }
    std::string strRoot = root.get();
    // The trailing slash keeps the prefix test from taking a sibling: root "/opt/app/" does not
    // prefix "/opt/application/x", but "/opt/app" would.
    if (strRoot.back() != '/') {
        strRoot += '/';
    }
    const EOpenOutcome outcome = OpenRegular(strRoot + strName, file, strError);
    if (outcome != EOpenOutcome::Opened) {
        return outcome;
    }
    // Decided on the file that was opened, so no link swapped in afterwards can change it.
    const std::string strReal = RealPathOf(file.fd);
    // An empty real path also fails this comparison; the descriptor is closed and the file reset,
    // so the caller is left holding nothing.
    if (strReal.compare(0, strRoot.size(), strRoot) != 0) {
        close(file.fd);
        file = SOpenedFile();
        strError = strReal.empty() ? "where it leads cannot be told"
                                   : "leads out of the application's folder";
        return EOpenOutcome::Refused;
    }
    return EOpenOutcome::Opened;
}

EOpenOutcome OpenRegularFile(const std::string& strPath, SOpenedFile& file, std::string& strError)
{
    // Relative paths are refused, so the result never depends on the process's working folder.
    if (strPath.empty() || strPath[0] != '/') {
        strError = "not an absolute path";
        return EOpenOutcome::Refused;
    }
    return OpenRegular(strPath, file, strError);
}

std::string ApplicationFolderOf(const std::string& strResources)
{
    std::string strFolder = strResources;
    // Trailing slashes are dropped, but a lone "/" is kept. Examples: "/opt/app/Resources/" gives
    // "/opt/app", "Resources" gives ".", and "/Resources" gives "/".
    while (strFolder.size() > 1 && strFolder.back() == '/') {
        strFolder.pop_back();
    }
    const std::size_t slash = strFolder.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : strFolder.substr(0, slash);
}

} // namespace kiv::linuxhost
