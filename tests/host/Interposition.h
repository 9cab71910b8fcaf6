#pragma once

#include <atomic>

/** What the host tests' replacements of C library functions share (Linux with glibc only): the
    executable defines a function under libc's name, counts or records the call, and forwards it
    to the definition that would have been used without it. */
namespace copperhaze::test::interposition
{

/** The definition of a C function that comes after this program's own in the lookup order
    (libc's, for the functions the program replaces); null when there is none. */
void* findNext (const char* name) noexcept;

/** findNext, looked up once and kept in cache; no lock of ours (dlsym takes only the loader's
    internal lock, never one through the replacements). */
template <typename Function>
Function next (std::atomic<Function>& cache, const char* name) noexcept
{
    auto function = cache.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (findNext (name));
        cache.store (function, std::memory_order_release);
    }

    return function;
}

/** True when code of a loaded library whose file name contains libraryNamePart is on the
    calling thread's stack. The walk may allocate and lock on its first use (see
    prepareStackWalks), so a counter turns its own counting off around it. */
bool isLibraryOnTheStack (const char* libraryNamePart) noexcept;

/** The first stack walk loads the unwinder, which allocates and locks: a counter calls this
    before it starts counting. */
void prepareStackWalks() noexcept;

} // namespace copperhaze::test::interposition
