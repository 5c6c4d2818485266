/*
 * Holds one embedded binary as scrambled bytes. ReadBlob either gives it an array of its own or
 * points m_pData into the package file's mapping and sets m_dataView. Release frees m_pData only
 * when no view is set, and drops the view in both cases. UnPackDataAndDecrypt gives the caller a
 * fresh unscrambled copy and leaves the stored bytes untouched.
 */
#include "package/PackageBinary.h"

#include "package/BlobIo.h"
#include "system/FileView.h"
#include "system/FormatConstants.h"
#include "system/SysFile.h"

CPackageBinary::~CPackageBinary()
{
    Release();
}

bool CPackageBinary::Read(unsigned, CSysFile& file)
{
    // Clears the previous data first, so reading again into the same record does not leak it.
    Release();
    return file.ReadInt(m_recordVersion) &&
           kiv::package::ReadBlob(file, m_pData, m_length, m_dataView);
}

bool CPackageBinary::UnPackDataAndDecrypt(unsigned char** pp, int& length) const
{
    if (pp == nullptr) {
        return false;
    }
    // The view is passed along so that bytes inside the mapping are read through it.
    unsigned char* data =
        kiv::package::UnscrambledCopy(m_pData, m_length, KIV_SCRAMBLE_BINARY, m_dataView.get());
    if (data == nullptr) {
        return false;
    }
    *pp = data;
    length = m_length;
    return true;
}

void CPackageBinary::Release()
{
    // Bytes inside the mapping belong to the view and must not be deleted.
    if (!m_dataView) {
        delete[] m_pData;
    }
    m_pData = nullptr;
    m_dataView.reset();
    m_length = 0;
}
