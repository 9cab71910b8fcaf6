#pragma once

namespace platform
{

/** Gives the pages of memory freed so far back to the system. Worth calling after a large,
    long-lived structure built on a worker thread is freed: glibc keeps a worker's freed memory
    in that thread's own heap (arena), out of reach of the other threads and resident, so a
    plug-in whose editors are opened and closed again and again would grow with every opening.
    Message thread; it takes a few milliseconds, so not in a loop. */
void returnFreedMemoryToSystem();

} // namespace platform
