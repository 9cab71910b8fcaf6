#include "platform/FreedMemory.h"

#include <malloc.h>

namespace platform
{

void returnFreedMemoryToSystem()
{
    // The C runtime's heap is one for all threads; this hands its free blocks back.
    _heapmin();
}

} // namespace platform
