/*
 * Hands each line, wide and unchanged, to OutputDebugStringW; every caller shares the one static
 * sink.
 */
#include "commandshandler/TraceSink.h"

#include <windows.h>

namespace {

class CDebuggerTraceSink : public CTraceSink
{
public:
    void Write(const std::wstring& strLine) override { OutputDebugStringW(strLine.c_str()); }
};

} // namespace

CTraceSink& GetDebuggerTraceSink()
{
    static CDebuggerTraceSink sink;
    return sink;
}
