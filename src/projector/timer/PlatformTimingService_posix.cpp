/*
 * Non-Windows factory: a CThreadTimingService that posts its expiries to the given delivery.
 */
#include "projector/timer/PlatformTimingService.h"

#include "projector/timer/ThreadTimingService.h"

std::unique_ptr<CTimingService> CreatePlatformTimingService(CExpiryDelivery& delivery)
{
    return std::make_unique<CThreadTimingService>(delivery);
}
