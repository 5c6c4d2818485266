#include "encryption/SecureWipe.h"

#include <cstring>

namespace kiv::encryption {

namespace {
// A volatile function pointer: the compiler cannot prove the call is a plain memset of memory
// that dies right after, so it has to keep it.
void* (*const volatile g_fillBytes)(void*, int, std::size_t) = std::memset;
} // namespace

void SecureWipe(void* p, std::size_t length)
{
    if (p != nullptr && length > 0) {
        g_fillBytes(p, 0, length);
    }
}

} // namespace kiv::encryption
