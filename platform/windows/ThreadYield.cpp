/*
 * Yields through a zero-length Sleep, which returns at once when no other thread is ready.
 */
#include "platform/ThreadYield.h"

#include <windows.h>

namespace platform
{

void yieldThread() noexcept
{
    Sleep (0);
}

} // namespace platform
