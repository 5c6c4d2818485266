/*
 * Line-based reading on top of the platform layer. ReadMore appends raw output to m_strBuffer, and
 * ReadLine cuts whole lines from it. ReadUntil and Finish call ReadLine in a loop, passing each
 * time whatever is left of one shared deadline. Finish closes the runner's input first, drains its
 * output, then waits for its exit with the time that remains.
 */
#include "RunnerProcess.h"

#include <utility>

namespace kiv::headless::test {

bool CRunnerProcess::ReadLine(std::string& strLine, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // A line already in the buffer is returned even after the deadline has passed; e.g. a
        // buffer of "ab\ncd" yields "ab" and keeps "cd" for the next call.
        const std::size_t end = m_strBuffer.find('\n');
        if (end != std::string::npos) {
            strLine = m_strBuffer.substr(0, end);
            m_strBuffer.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Once the output has ended, text after the last newline stays in m_strBuffer and is never
        // returned as a line.
        if (m_bOutputEnded || left.count() <= 0 || !ReadMore(left)) {
            return false;
        }
    }
}

std::vector<std::string> CRunnerProcess::ReadUntil(const std::string& strPrefix,
                                                   std::chrono::milliseconds timeout,
                                                   std::vector<std::string>* pUnmatched)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> vLines;
    std::string strLine;
    // Each call gets the time left of one deadline, so the total wait is bounded by timeout, not
    // timeout per line.
    while (ReadLine(strLine, std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now()))) {
        vLines.push_back(strLine);
        // An empty prefix matches the first line read; a line shorter than the prefix never
        // matches.
        if (strLine.compare(0, strPrefix.size(), strPrefix) == 0) {
            return vLines;
        }
    }
    if (pUnmatched != nullptr) {
        *pUnmatched = std::move(vLines);
    }
    return {};
}

int CRunnerProcess::Finish(std::vector<std::string>& vRest, std::chrono::milliseconds timeout)
{
    // Closing stdin first gives the runner end of input, so it can finish and close its stdout,
    // which ends the loop below.
    CloseInput();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string strLine;
    while (ReadLine(strLine, std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now()))) {
        vRest.push_back(strLine);
    }
    // With no time left, WaitForExit kills the runner and the result is -1000.
    const int code = WaitForExit(std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()));
    return code;
}

} // namespace kiv::headless::test
