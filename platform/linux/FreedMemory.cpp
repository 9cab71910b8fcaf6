#include "platform/FreedMemory.h"

#include <malloc.h>

namespace platform
{

void returnFreedMemoryToSystem()
{
    // Trims every arena, not only the main one, down to the pages still in use.
    malloc_trim (0);
}

} // namespace platform
