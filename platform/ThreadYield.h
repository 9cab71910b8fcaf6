#pragma once

namespace platform
{

/** Gives the rest of the current time slice to another ready thread; used by spin-lock waits. */
void yieldThread() noexcept;

} // namespace platform
