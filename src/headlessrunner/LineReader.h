// Lines from stdin, waited for in a way that other work can interrupt: the runner must deliver
// timer expiries on its own thread while no input arrives.
#pragma once

#include <chrono>
#include <memory>
#include <string>

class CLineReader
{
public:
    enum class EResult { Line, Woken, Timeout, End };

    virtual ~CLineReader() = default;

    // Waits up to the timeout for a whole line (without its line end). End once stdin is
    // exhausted; a last line without a line end still comes as a Line first.
    virtual EResult WaitForLine(std::string& strLine, std::chrono::milliseconds timeout) = 0;
    // Any thread: makes the current or the next wait return Woken.
    virtual void Wake() = 0;

    static std::unique_ptr<CLineReader> CreateForStdin();
};
