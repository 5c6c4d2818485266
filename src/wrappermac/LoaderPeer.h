// Who is at the other end of a loopback connection. Every system has its own way to tell; where
// none is known the answer is "cannot tell", and callers refuse the peer.
#pragma once

#include <netinet/in.h>
#include <string>
#include <sys/types.h>

// The user owning the socket at peer that is connected to local (both addresses as seen by the
// accepting side). False, with the reason in strWhy, when the system does not say.
bool FindLoopbackPeerOwner(const sockaddr_in& peer, const sockaddr_in& local, uid_t& owner,
                           std::string& strWhy);
