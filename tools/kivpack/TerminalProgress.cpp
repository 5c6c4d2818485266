#include "kivpack/TerminalProgress.h"

#include <cstdio>

#include <unistd.h>

namespace kiv::kivpack {
namespace {

constexpr double kMebibyte = 1024.0 * 1024.0;

} // namespace

CTerminalProgress::CTerminalProgress(std::ostream& out, bool enabled,
                                     std::chrono::milliseconds quietStart)
    : m_out(out), m_bEnabled(enabled), m_start(std::chrono::steady_clock::now()),
      m_quietStart(quietStart)
{}

CTerminalProgress::~CTerminalProgress()
{
    Finish();
}

bool CTerminalProgress::StderrIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void CTerminalProgress::Update(std::uint64_t done, std::uint64_t total)
{
    if (!m_bEnabled || total == 0) {
        return;
    }
    if (!m_bShown && std::chrono::steady_clock::now() - m_start < m_quietStart) {
        return;
    }
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == m_lastPercent) {
        return;
    }
    m_lastPercent = percent;
    m_bShown = true;
    char line[96];
    std::snprintf(line, sizeof line, "\rkivpack: writing %3d%% (%.1f of %.1f MiB)", percent,
                  static_cast<double>(done) / kMebibyte, static_cast<double>(total) / kMebibyte);
    m_out << line << std::flush;
}

void CTerminalProgress::Finish()
{
    if (m_bShown) {
        m_out << "\r\033[K" << std::flush;
        m_bShown = false;
    }
}

} // namespace kiv::kivpack
