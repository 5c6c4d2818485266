#include "system/SysFile.h"

bool CSysFile::Open(const std::wstring& strName, const std::wstring& strFlags)
{
    Close();
    if (strName.empty() || strFlags.empty()) {
        return false;
    }
    m_fp = _wfopen(strName.c_str(), strFlags.c_str());
    m_bDeleteHandle = true;
    return m_fp != nullptr;
}
