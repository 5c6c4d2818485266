#include "system/DirEnumerator.h"

CDirEnumerator& CDirEnumerator::GetSingleton()
{
    static CDirEnumerator instance;
    return instance;
}

void CDirEnumerator::SetResourcePath(const std::wstring& strPath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strResourcePathOverride = strPath;
}
