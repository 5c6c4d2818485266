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
    std::wstring getOutput() const;
    // The output as a string answer the movie reads back as it is: in double quotes, a NUL as
    // U+FFFD (the answer would end there), and for a Flash 9 movie every backslash doubled: its
    // bridge reads escapes in a string like the older one, but the host doubles nothing for it.
    void AnswerOutput(bool bFlash9, std::wstring& strAnswer) const;

    // Ends an output that was cut at the limit; alone on its last line.
    static constexpr char kCutNotice[] = "\n[kiv.MacShell: output cut at 16 MiB]\n";

private:
    CMacShellAPI() = default;

    // UTF-8, as the command wrote it: a quarter of the wide text's size, converted when asked.
    std::string m_strOutput;
    int m_exitStatus = 0;
};
