// A whole file mapped read-only into memory, for readers that keep large parts of a file for as
// long as they run: the bytes stay in the system's file cache instead of being copied into fresh
// memory. Whoever keeps a pointer into the mapping keeps the view too.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

class CFileView
{
public:
    // The whole file behind the stream, or null where it cannot be mapped (not a regular file,
    // empty, or a system without mappings); the caller then reads the file as before.
    static std::shared_ptr<CFileView> Map(FILE* fp);

    ~CFileView();
    CFileView(const CFileView&) = delete;
    CFileView& operator=(const CFileView&) = delete;

    const unsigned char* Data() const { return m_pData; }
    std::size_t Size() const { return m_size; }
    bool Contains(const unsigned char* p, std::size_t length) const
    {
        return p >= m_pData && p <= m_pData + m_size &&
               length <= static_cast<std::size_t>(m_pData + m_size - p);
    }

    // Copies `length` bytes that start at `p` inside the view into `out` by reading the file.
    // Where touching a mapping costs a page fault per few pages, a read into a buffer that stays
    // in the cache is several times faster for bytes passed on once.
    bool CopyOut(const unsigned char* p, std::size_t length, unsigned char* out) const;

private:
    CFileView(const unsigned char* pData, std::size_t size, int fd)
        : m_pData(pData), m_size(size), m_fd(fd)
    {}

    const unsigned char* m_pData;
    std::size_t m_size;
    int m_fd; // our own descriptor of the file, for CopyOut
};
