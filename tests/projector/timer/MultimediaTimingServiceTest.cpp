// What only the multimedia service does: the device's period and its request.
#include "projector/timer/MultimediaTimingService.h"
#include "projector/timer/ExpiryQueue.h"

#include <gtest/gtest.h>

TEST(MultimediaTimingServiceTest, UsesAPeriodTheDeviceOffersAndHoldsItPerObject)
{
    CExpiryQueue queue;
    CMultimediaTimingService service(queue);
    EXPECT_GE(service.GetResolution(), 1u);
    std::shared_ptr<void> pFirst = service.HoldFinestPeriod();
    std::shared_ptr<void> pSecond = service.HoldFinestPeriod();
    EXPECT_NE(pFirst, nullptr);
    EXPECT_NE(pFirst, pSecond);
}
