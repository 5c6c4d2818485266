/*
 * Wraps an expiry callback behind an atomic armed flag. Each post captures a shared_ptr, which
 * keeps the target alive until the queued work runs.
 */
#include "projector/timer/ExpiryTarget.h"

#include "projector/timer/ExpiryDelivery.h"

#include <utility>

CExpiryTarget::CExpiryTarget(std::function<void()> onExpiry) : m_onExpiry(std::move(onExpiry)) {}

void CExpiryTarget::Deliver()
{
    if (m_bArmed && m_onExpiry) {
        m_onExpiry();
    }
}

void CExpiryTarget::Post(CExpiryDelivery& delivery, const std::shared_ptr<CExpiryTarget>& pTarget)
{
    delivery.Post([pTarget] { pTarget->Deliver(); });
}
