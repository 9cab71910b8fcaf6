/*
 * Yields through sched_yield, which returns at once when no other thread is ready.
 */
#include "platform/ThreadYield.h"

#include <sched.h>

namespace platform
{

void yieldThread() noexcept
{
    sched_yield();
}

} // namespace platform
