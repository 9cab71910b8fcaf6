#pragma once

#include <cstddef>
#include <string>

namespace copperhaze::test::blocking
{

/** True where this program counts blocking calls (Linux with glibc: it replaces the pthread lock,
    condition-variable and semaphore functions and the libc system-call wrappers for itself and
    every library it loads), checked by counting one mutex lock. */
bool isCountingAvailable() noexcept;

/** What the counting thread did with code of the watched library on the call stack. */
struct Counts
{
    std::size_t mutexLocks = 0;        // mutex and rwlock locks, try-locks included
    std::size_t conditionCalls = 0;    // condition-variable signals and waits, semaphore posts and waits
    std::size_t systemCalls = 0;       // libc system-call wrappers, syscall() itself included
    std::size_t voluntarySwitches = 0; // times the thread gave up the CPU in the kernel

    /** The first few functions counted, for the failure message. */
    static constexpr int maxNames = 8;
    const char* names[maxNames] {};
    int numNames = 0;

    std::size_t total() const noexcept { return mutexLocks + conditionCalls + systemCalls; }
    void add (const Counts& other) noexcept;
    std::string describe() const;
};

/** Starts counting, from zero, the calls made on the calling thread while code of a loaded
    library whose file name contains libraryNamePart is on the stack. One thread at a time. */
void beginCounting (const char* libraryNamePart) noexcept;

/** Stops counting and returns what the calling thread did since beginCounting. Voluntary
    context switches are those the kernel reports for the whole interval, whatever the stack. */
Counts endCounting() noexcept;

} // namespace copperhaze::test::blocking
