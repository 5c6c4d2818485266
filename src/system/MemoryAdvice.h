// Hints to the system about large buffers. They change how fast memory is provided, never what
// it holds.
#pragma once

#include <cstddef>

// A buffer about to be filled in one go (a movie read from the package): where the system can, it
// backs it with large pages, so that filling it costs a few page faults instead of one per 4 KiB.
void AdviseLargeBuffer(void* pv, std::size_t length);
