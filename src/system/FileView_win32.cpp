#include "system/FileView.h"

// The Windows runner reads its package out of its own program file, which the system keeps
// locked while it runs; copying it stays the simple and proven path there.
std::shared_ptr<CFileView> CFileView::Map(FILE*)
{
    return nullptr;
}

CFileView::~CFileView() = default;

bool CFileView::ReadAt(std::size_t, unsigned char*, std::size_t) const
{
    return false;
}
