// Where the dispatcher's trace lines go. Tracing is off unless a sink is installed, because the
// lines repeat the parameters of every call a movie makes.
#pragma once

#include <string>

class CTraceSink
{
public:
    virtual ~CTraceSink() = default;
    virtual void Write(const std::wstring& strLine) = 0;
};

// The debugger output on Windows, the standard error stream elsewhere.
CTraceSink& GetDebuggerTraceSink();
