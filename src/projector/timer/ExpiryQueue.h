// Expiry delivery by a queue that the thread running commands drains itself.
#pragma once

#include "projector/timer/ExpiryDelivery.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class CExpiryQueue : public CExpiryDelivery
{
public:
    CExpiryQueue() = default;
    CExpiryQueue(const CExpiryQueue&) = delete;
    CExpiryQueue& operator=(const CExpiryQueue&) = delete;

    void Post(std::function<void()> work) override;

    // Runs the work waiting now on the calling thread; work posted meanwhile waits for the next
    // call, so a busy timer cannot keep the caller here. Answers how many ran.
    std::size_t ProcessExpiries();
    // Waits up to the timeout for work, then runs what is waiting.
    std::size_t WaitAndProcess(std::chrono::milliseconds timeout);
    bool HasWork() const;

    // Called on the posting thread after each post: a host loop uses it to wake itself and then
    // calls ProcessExpiries on its own thread. Empty switches it off.
    void SetWakeHandler(std::function<void()> wake);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_dqWork;
    std::function<void()> m_wake;
};
