#include "system/SysFile.h"

#include "system/SysStringHelper.h"

bool CSysFile::Open(const std::wstring& strName, const std::wstring& strFlags)
{
    Close();
    const CSysStringHelper& strings = CSysStringHelper::GetSingleton();
    const std::string name = strings.ToUTF8(strName);
    const std::string flags = strings.ToUTF8(strFlags);
    if (name.empty() || flags.empty()) {
        return false;
    }
    m_fp = std::fopen(name.c_str(), flags.c_str());
    m_bDeleteHandle = true;
    return m_fp != nullptr;
}
