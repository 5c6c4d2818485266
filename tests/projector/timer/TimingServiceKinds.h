// The timing services a flavour offers, so that every timer test runs on each of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CExpiryDelivery;
class CTimingService;

struct STimingServiceKind
{
    std::string strName;
    std::unique_ptr<CTimingService> (*pfnMake)(CExpiryDelivery& delivery);
};

std::vector<STimingServiceKind> TimingServiceKinds();

inline std::string TimingServiceKindName(const STimingServiceKind& kind)
{
    return kind.strName;
}
