#pragma once

#include <cstddef>

namespace copperhaze::test::allocations
{

/** True where this program counts heap allocations (Linux with glibc: it replaces malloc and
    friends, which also serve operator new, for itself and every library it loads), checked by
    counting one allocation. */
bool isCountingAvailable() noexcept;

struct Counts
{
    std::size_t total = 0;       // every allocation on the counting thread
    std::size_t fromLibrary = 0; // those with code of the watched library on the call stack
};

/** Starts counting, from zero, the allocations made on the calling thread. Those made while
    code of a loaded library whose file name contains libraryNamePart is on the stack are also
    counted apart. Not reentrant; one thread at a time. */
void beginCounting (const char* libraryNamePart) noexcept;

/** Stops counting and returns what the calling thread allocated since beginCounting. */
Counts endCounting() noexcept;

} // namespace copperhaze::test::allocations
