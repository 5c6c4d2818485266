// poll() on stdin and on a pipe of our own that Wake writes to.
#include "headlessrunner/LineReader.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

class CPollLineReader : public CLineReader
{
public:
    CPollLineReader()
    {
        if (pipe(m_wakePipe) == 0) {
            for (int fd : m_wakePipe) {
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
                fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
        }
    }
    ~CPollLineReader() override
    {
        for (int fd : m_wakePipe) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    EResult WaitForLine(std::string& strLine, std::chrono::milliseconds timeout) override
    {
        if (TakeLine(strLine)) {
            return EResult::Line;
        }
        if (m_bEnd) {
            return EResult::End;
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        const int count = poll(fds, m_wakePipe[0] >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
        if (count <= 0) {
            return count < 0 && errno == EINTR ? EResult::Woken : EResult::Timeout;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            char drain[64];
            while (read(m_wakePipe[0], drain, sizeof drain) > 0) {
            }
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char chunk[4096];
            const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
            if (got > 0) {
                m_strPending.append(chunk, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                m_bEnd = true;
            }
            if (TakeLine(strLine)) {
                return EResult::Line;
            }
            return m_bEnd ? EResult::End : EResult::Woken;
        }
        return EResult::Woken;
    }

    void Wake() override
    {
        if (m_wakePipe[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t ignored = write(m_wakePipe[1], &byte, 1);
        }
    }

private:
    bool TakeLine(std::string& strLine)
    {
        const std::size_t end = m_strPending.find('\n');
        if (end == std::string::npos) {
            if (m_bEnd && !m_strPending.empty()) {
                strLine.swap(m_strPending);
                m_strPending.clear();
                return true;
            }
            return false;
        }
        strLine = m_strPending.substr(0, end);
        m_strPending.erase(0, end + 1);
        if (!strLine.empty() && strLine.back() == '\r') {
            strLine.pop_back();
        }
        return true;
    }

    int m_wakePipe[2] = {-1, -1};
    std::string m_strPending;
    bool m_bEnd = false;
};

} // namespace

std::unique_ptr<CLineReader> CLineReader::CreateForStdin()
{
    return std::make_unique<CPollLineReader>();
}
