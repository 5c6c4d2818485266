// A one-line progress display on stderr for builds that take a moment. Quiet when stderr is not a
// terminal, and for builds that finish before anyone would look.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

namespace kiv::kivpack {

class CTerminalProgress
{
public:
    // Builds shorter than this never show a line, so small packages leave no flicker.
    static constexpr std::chrono::milliseconds kQuietStart{300};

    CTerminalProgress(std::ostream& out, bool enabled,
                      std::chrono::milliseconds quietStart = kQuietStart);
    ~CTerminalProgress();

    void Update(std::uint64_t done, std::uint64_t total);
    // Clears the line once something was shown.
    void Finish();

    // True when stderr is a terminal.
    static bool StderrIsTerminal();

private:
    std::ostream& m_out;
    bool m_bEnabled;
    bool m_bShown = false;
    int m_lastPercent = -1;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::milliseconds m_quietStart;
};

} // namespace kiv::kivpack
