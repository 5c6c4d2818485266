#include "system/FileView.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

std::shared_ptr<CFileView> CFileView::Map(FILE* fp)
{
    if (fp == nullptr) {
        return nullptr;
    }
    const int fd = fileno(fp);
    struct stat status = {};
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
        static_cast<std::uintmax_t>(status.st_size) > std::numeric_limits<std::size_t>::max()) {
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    // Private and writable: a reader may patch a byte (a movie's version) without touching the
    // file, and only that page is copied.
    void* pv = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (pv == MAP_FAILED) {
        return nullptr;
    }
    // Our own descriptor: the stream may be closed while the view lives on.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return std::shared_ptr<CFileView>(new CFileView(static_cast<unsigned char*>(pv), size, own));
}

CFileView::~CFileView()
{
    munmap(m_pData, m_size);
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool CFileView::ReadAt(std::size_t offset, unsigned char* target, std::size_t count) const
{
    if (m_fd < 0 || offset > m_size || count > m_size - offset ||
        (target == nullptr && count > 0)) {
        return false;
    }
    while (count > 0) {
        const ssize_t n = pread(m_fd, target, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        target += n;
        offset += static_cast<std::size_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}
