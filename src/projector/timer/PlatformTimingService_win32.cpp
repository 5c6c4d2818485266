/*
 * Windows factory: a CMultimediaTimingService whose system callbacks post expiries to the given
 * delivery.
 */
#include "projector/timer/PlatformTimingService.h"

#include "projector/timer/MultimediaTimingService.h"

std::unique_ptr<CTimingService> CreatePlatformTimingService(CExpiryDelivery& delivery)
{
    return std::make_unique<CMultimediaTimingService>(delivery);
}
