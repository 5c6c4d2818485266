/*
 * Converts each line to UTF-8 and writes its bytes to the standard error stream as they are,
 * adding no newline; every caller shares the one static sink.
 */
#include "commandshandler/TraceSink.h"

#include "system/SysStringHelper.h"

#include <cstdio>

namespace {

class CStandardErrorTraceSink : public CTraceSink
{
public:
    void Write(const std::wstring& strLine) override
    {
        const std::string line = CSysStringHelper::GetSingleton().ToUTF8(strLine);
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
};

} // namespace

CTraceSink& GetDebuggerTraceSink()
{
    static CStandardErrorTraceSink sink;
    return sink;
}
