// A whole file mapped into memory, for readers that keep large parts of a file for as long as
// they run: the bytes are served from the system's file cache instead of being copied into fresh
// memory. Writes to the bytes stay private to the process and never reach the file.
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

    unsigned char* Data() const { return m_pData; }
    std::size_t Size() const { return m_size; }

    // `count` bytes of the file from `offset` as the file holds them, read into `target` instead
    // of through the mapping: a large range read once costs far fewer page faults that way. Bytes
    // the process changed in the mapping are not seen. False when the range cannot be read.
    bool ReadAt(std::size_t offset, unsigned char* target, std::size_t count) const;

private:
    CFileView(unsigned char* pData, std::size_t size, int fd)
        : m_pData(pData), m_size(size), m_fd(fd)
    {}

    unsigned char* m_pData;
    std::size_t m_size;
    int m_fd; // our own descriptor of the file, -1 when there is none
};
