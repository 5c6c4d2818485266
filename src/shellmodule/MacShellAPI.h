// Runs shell command lines for the movie and keeps what the last one left behind.
#pragma once

#include <string>

class CMacShellAPI
{
public:
    static CMacShellAPI& GetSingleton();

    // Returns once the shell has ended (see CShellProcess::Run for output a background process
    // holds open). An empty line only clears the last result.
    void exec(const std::wstring& strCommandLine);
    // Nothing to close: exec never returns before the shell has ended; what it left in the
    // background ends at shutdown.
    void Close() {}
    int getExitCode() const { return m_exitStatus; }
    bool getIsRunning() const { return false; }
    std::wstring getOutput() const { return m_strOutput; }

private:
    CMacShellAPI() = default;

    std::wstring m_strOutput;
    int m_exitStatus = 0;
};
