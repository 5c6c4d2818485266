#include "system/Log.h"

CLog& CLog::GetSingleton()
{
    static CLog instance;
    return instance;
}

void CLog::AddLine(const std::string& /*line*/) {}
