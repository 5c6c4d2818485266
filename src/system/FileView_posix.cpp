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
    void* pv = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (pv == MAP_FAILED) {
        return nullptr;
    }
    // The stream is closed long before the view goes; the view reads through a descriptor of its
    // own.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        munmap(pv, size);
        return nullptr;
    }
    return std::shared_ptr<CFileView>(new CFileView(static_cast<unsigned char*>(pv), size, own));
}

CFileView::~CFileView()
{
    munmap(const_cast<unsigned char*>(m_pData), m_size);
    close(m_fd);
}

bool CFileView::CopyOut(const unsigned char* p, std::size_t length, unsigned char* out) const
{
    if (!Contains(p, length)) {
        return false;
    }
    auto offset = static_cast<off_t>(p - m_pData);
    while (length > 0) {
        const ssize_t got = pread(m_fd, out, length, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        out += got;
        offset += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}
