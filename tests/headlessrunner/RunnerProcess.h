// The runner as a child process: lines go to its stdin, lines come from its stdout, and its
// exit code is waited for.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace kiv::headless::test {

class CRunnerProcess
{
public:
    CRunnerProcess() = default;
    ~CRunnerProcess();
    CRunnerProcess(const CRunnerProcess&) = delete;
    CRunnerProcess& operator=(const CRunnerProcess&) = delete;

    // extraEnvironment is added to (or replaces in) the runner's environment; the runner starts
    // in strWorkingDirectory. Its stderr goes to strErrorFile, or without one to ours.
    bool Start(const std::string& strProgram, const std::vector<std::string>& vArguments,
               const std::map<std::string, std::string>& extraEnvironment,
               const std::string& strWorkingDirectory, const std::string& strErrorFile = {});
    void Send(const std::string& strLine);
    void CloseInput();
    // False when no whole line arrived in time or the output ended.
    bool ReadLine(std::string& strLine, std::chrono::milliseconds timeout);
    // Every line until (and with) the first that starts with strPrefix; empty when it never came,
    // and then the lines that did come are in pUnmatched if given, for the failure to show.
    std::vector<std::string> ReadUntil(const std::string& strPrefix,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                       std::vector<std::string>* pUnmatched = nullptr);
    // Everything the runner still writes, then its exit code; -1000 when it had to be killed.
    int Finish(std::vector<std::string>& vRest,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The runner's process id (POSIX) or handle value (Windows).
    long long GetProcess() const { return m_process; }

private:
    bool ReadMore(std::chrono::milliseconds timeout);
    int WaitForExit(std::chrono::milliseconds timeout);
    void Kill();

    std::string m_strBuffer;
    bool m_bOutputEnded = false;
    // Platform handles: process id or handle, and the two pipe ends we keep.
    long long m_process = -1;
    long long m_input = -1;
    long long m_output = -1;
};

} // namespace kiv::headless::test
