#include "system/SysFile.h"

#include "system/SysStringHelper.h"
#include "system/SystemErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

bool CSysFile::Open(const std::wstring& strName, const std::wstring& strFlags)
{
    Close();
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    const std::string name = strings.PathToNative(strName);
    const std::string flags = strings.ToUTF8(strFlags);
    if (name.empty() || flags.empty()) {
        return false;
    }
    m_fp = std::fopen(name.c_str(), flags.c_str());
    m_bDeleteHandle = true;
    return m_fp != nullptr;
}

bool CSysFile::ReadRegularFileToRam(const std::wstring& strName, unsigned char** pp, int& length,
                                    std::string& strError)
{
    if (pp == nullptr) {
        strError = "no buffer to read into";
        return false;
    }
    const std::string name = CSysStringHelper::GetSingleton().PathToNative(strName);
    if (name.empty()) {
        strError = "no file name";
        return false;
    }
    // Non-blocking, so that opening a pipe without a writer does not wait for one.
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        strError = "cannot open " + name + ": " + SystemErrorText(errno);
        return false;
    }
    struct stat status = {};
    bool bOk = false;
    if (fstat(fd, &status) != 0) {
        strError = "cannot examine " + name + ": " + SystemErrorText(errno);
    } else if (!S_ISREG(status.st_mode)) {
        strError = name + " is not a regular file";
    } else if (status.st_size > std::numeric_limits<int>::max()) {
        strError = name + " is larger than 2 GB";
    } else {
        bOk = true;
    }
    const auto size = bOk ? static_cast<std::size_t>(status.st_size) : 0;
    unsigned char* buffer = nullptr;
    if (bOk) {
        buffer = new (std::nothrow) unsigned char[size > 0 ? size : 1];
        if (buffer == nullptr) {
            strError = "no memory for the " + std::to_string(size) + " bytes of " + name;
            bOk = false;
        }
    }
    std::size_t got = 0;
    while (bOk && got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            strError = n < 0 ? "cannot read " + name + ": " + SystemErrorText(errno)
                             : name + " became shorter while it was read";
            bOk = false;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (!bOk) {
        delete[] buffer;
        return false;
    }
    *pp = buffer;
    length = static_cast<int>(size);
    return true;
}
