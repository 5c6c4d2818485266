// A reader thread feeds a queue; waiting on the queue's condition can be cut short by Wake.
#include "headlessrunner/LineReader.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <io.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

struct SSharedLines
{
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> dLines;
    bool bEnd = false;
    bool bWoken = false;
};

// Raw reads, not fgets: a zero byte in a line must not cut off the rest of it.
void ReadStdin(std::shared_ptr<SSharedLines> pShared)
{
    std::string strPending;
    char chunk[4096];
    int got = 0;
    while ((got = _read(_fileno(stdin), chunk, sizeof chunk)) > 0) {
        strPending.append(chunk, static_cast<std::size_t>(got));
        std::lock_guard<std::mutex> lock(pShared->mutex);
        for (std::size_t end = strPending.find('\n'); end != std::string::npos;
             end = strPending.find('\n')) {
            std::string strLine = strPending.substr(0, end);
            strPending.erase(0, end + 1);
            if (!strLine.empty() && strLine.back() == '\r') {
                strLine.pop_back();
            }
            pShared->dLines.push_back(std::move(strLine));
        }
        pShared->ready.notify_all();
    }
    std::lock_guard<std::mutex> lock(pShared->mutex);
    if (!strPending.empty()) {
        pShared->dLines.push_back(strPending);
    }
    pShared->bEnd = true;
    pShared->ready.notify_all();
}

class CThreadLineReader : public CLineReader
{
public:
    CThreadLineReader() : m_pShared(std::make_shared<SSharedLines>())
    {
        // A thread blocked in a console read cannot be stopped; the process end takes it.
        std::thread(ReadStdin, m_pShared).detach();
    }

    EResult WaitForLine(std::string& strLine, std::chrono::milliseconds timeout) override
    {
        std::unique_lock<std::mutex> lock(m_pShared->mutex);
        m_pShared->ready.wait_for(lock, timeout, [&] {
            return !m_pShared->dLines.empty() || m_pShared->bEnd || m_pShared->bWoken;
        });
        if (!m_pShared->dLines.empty()) {
            strLine = m_pShared->dLines.front();
            m_pShared->dLines.pop_front();
            return EResult::Line;
        }
        if (m_pShared->bEnd) {
            return EResult::End;
        }
        if (m_pShared->bWoken) {
            m_pShared->bWoken = false;
            return EResult::Woken;
        }
        return EResult::Timeout;
    }

    void Wake() override
    {
        std::lock_guard<std::mutex> lock(m_pShared->mutex);
        m_pShared->bWoken = true;
        m_pShared->ready.notify_all();
    }

private:
    std::shared_ptr<SSharedLines> m_pShared;
};

} // namespace

std::unique_ptr<CLineReader> CLineReader::CreateForStdin()
{
    return std::make_unique<CThreadLineReader>();
}
