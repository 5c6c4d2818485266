#include "system/FileView.h"

#include <sys/mman.h>
#include <sys/stat.h>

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
    return std::shared_ptr<CFileView>(new CFileView(static_cast<unsigned char*>(pv), size));
}

CFileView::~CFileView()
{
    munmap(m_pData, m_size);
}
