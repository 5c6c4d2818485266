#include "system/MemoryAdvice.h"

// Large pages need a privilege applications do not hold; Windows gets no hint.
void AdviseLargeBuffer(void* /*pv*/, std::size_t /*length*/) {}
