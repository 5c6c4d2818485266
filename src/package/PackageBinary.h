// One embedded file of the package: an extension module or a Library file.
#pragma once

#include <memory>

class CSysFile;
class CFileView;

class CPackageBinary
{
public:
    CPackageBinary() = default;
    ~CPackageBinary();
    CPackageBinary(const CPackageBinary&) = delete;
    CPackageBinary& operator=(const CPackageBinary&) = delete;

    // Reads one binary record from the file's current position; the first argument carries nothing.
    bool Read(unsigned, CSysFile& file);
    // A new buffer (array-allocated, the caller frees) with the unscrambled bytes; false when the
    // entry holds no data.
    bool UnPackDataAndDecrypt(unsigned char** pp, int& length) const;
    void Release();

    unsigned char* m_pData = nullptr; // scrambled, as stored
    // Set while m_pData lies in the package file's mapping: read-only bytes that live as long
    // as the view.
    std::shared_ptr<CFileView> m_dataView;
    int m_length = 0;
    int m_recordVersion = 0; // as read, for inspection only
};
