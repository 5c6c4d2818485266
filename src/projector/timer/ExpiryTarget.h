// What a posted expiry calls. Stopping disarms it, so expiries already on their way to the command
// thread are dropped there instead of reaching a stopped timer.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

class CExpiryDelivery;

class CExpiryTarget
{
public:
    explicit CExpiryTarget(std::function<void()> onExpiry);

    // On the delivery thread: runs the expiry unless disarmed.
    void Deliver();
    void Disarm() { m_bArmed = false; }

    // Hands one expiry of the target to the delivery.
    static void Post(CExpiryDelivery& delivery, const std::shared_ptr<CExpiryTarget>& pTarget);

private:
    std::function<void()> m_onExpiry;
    std::atomic<bool> m_bArmed{true};
};
