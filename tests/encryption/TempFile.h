// A uniquely named file in the temporary folder, removed when the test is done with it.
#pragma once

#include <string>
#include <vector>

class CTempFile
{
public:
    CTempFile();
    ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    const std::wstring& Path() const { return m_strPath; }
    void WriteBytes(const std::vector<unsigned char>& bytes) const;
    std::vector<unsigned char> ReadBytes() const;

private:
    std::wstring m_strPath;
};
