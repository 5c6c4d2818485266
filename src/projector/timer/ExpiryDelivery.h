// Carries timer expiries from the thread that notices them to the thread that runs commands, so
// that a module's expiry work never runs beside a command. Hosts with a message loop implement it
// on their loop; CExpiryQueue serves hosts and tests that pump by hand.
#pragma once

#include <functional>

class CExpiryDelivery
{
public:
    virtual ~CExpiryDelivery() = default;

    // Any thread. The work must run later, on the thread that runs commands, in posting order.
    virtual void Post(std::function<void()> work) = 0;
};
