#include "wrappermac/LoaderPeer.h"

// No way to tell is known here: every peer is refused rather than trusted.
bool FindLoopbackPeerOwner(const sockaddr_in& /*peer*/, const sockaddr_in& /*local*/,
                           uid_t& /*owner*/, std::string& strWhy)
{
    strWhy = "this system does not tell who owns a loopback connection";
    return false;
}
