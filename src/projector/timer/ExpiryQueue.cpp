/*
 * Keeps a mutex-guarded deque of work. Post appends an item, signals waiters and calls the wake
 * handler. ProcessExpiries swaps the whole deque out and runs it unlocked. WaitAndProcess blocks
 * on the condition before doing the same.
 */
#include "projector/timer/ExpiryQueue.h"

#include <utility>

void CExpiryQueue::Post(std::function<void()> work)
{
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dqWork.push_back(std::move(work));
        // The handler is copied under the lock and called after it, so a handler that posts or
        // calls SetWakeHandler does not deadlock on the mutex.
        wake = m_wake;
    }
    m_ready.notify_all();
    if (wake) {
        wake();
    }
}

std::size_t CExpiryQueue::ProcessExpiries()
{
    std::deque<std::function<void()>> dqWork;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dqWork.swap(m_dqWork);
    }
    // Unlocked while the work runs: it may stop timers, and stopping may wait for a timer thread
    // that is posting right now.
    for (std::function<void()>& work : dqWork) {
        work();
    }
    return dqWork.size();
}

std::size_t CExpiryQueue::WaitAndProcess(std::chrono::milliseconds timeout)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Returns at the timeout even when nothing is queued; ProcessExpiries then runs nothing
        // and answers 0.
        m_ready.wait_for(lock, timeout, [this] { return !m_dqWork.empty(); });
    }
    return ProcessExpiries();
}

bool CExpiryQueue::HasWork() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_dqWork.empty();
}

void CExpiryQueue::SetWakeHandler(std::function<void()> wake)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake = std::move(wake);
}
