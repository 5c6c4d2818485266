// A log sink kept for callers that want one; lines are discarded (the runtime writes no log).
#pragma once

#include <string>

class CLog
{
public:
    static CLog& GetSingleton();
    void AddLine(const std::string& line);
};
