/*
 * Offers the Thread and Multimedia timing services of this platform, each paired with a factory
 * that builds it over a given expiry delivery, so each parameterized timer test runs against both.
 */
#include "projector/timer/TimingServiceKinds.h"

#include "projector/timer/MultimediaTimingService.h"
#include "projector/timer/ThreadTimingService.h"

std::vector<STimingServiceKind> TimingServiceKinds()
{
    return {{"Thread",
             [](CExpiryDelivery& delivery) -> std::unique_ptr<CTimingService> {
                 return std::make_unique<CThreadTimingService>(delivery);
             }},
            {"Multimedia", [](CExpiryDelivery& delivery) -> std::unique_ptr<CTimingService> {
                 return std::make_unique<CMultimediaTimingService>(delivery);
             }}};
}
