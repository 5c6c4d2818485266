// The timing service a host gets when it brings none of its own: multimedia timers on Windows, the
// portable worker-thread service elsewhere.
#pragma once

#include <memory>

class CExpiryDelivery;
class CTimingService;

std::unique_ptr<CTimingService> CreatePlatformTimingService(CExpiryDelivery& delivery);
