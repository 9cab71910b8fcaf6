#include "tests/host/AllocationCounter.h"

#if defined(__linux__) && defined(__GLIBC__)

#include "tests/host/Interposition.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

// glibc's own allocator under its internal names; every replacement below forwards to it, so
// memory from either side can be freed by the other.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
// Plain thread-local data of the executable: reading it never allocates.
thread_local bool countingOnThisThread = false;
thread_local copperhaze::test::allocations::Counts countsOnThisThread;
thread_local const char* watchedLibrary = nullptr;

void noteAllocation() noexcept
{
    if (! countingOnThisThread)
        return;

    // Looking at the stack must not count itself.
    countingOnThisThread = false;
    ++countsOnThisThread.total;

    if (watchedLibrary != nullptr && copperhaze::test::interposition::isLibraryOnTheStack (watchedLibrary))
        ++countsOnThisThread.fromLibrary;

    countingOnThisThread = true;
}
}

// The executable's definitions take precedence over libc's for every library in the process,
// the loaded plug-ins included, and libstdc++'s operator new allocates through them.
extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        __libc_free (pointer);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        noteAllocation();
        auto* pointer = __libc_memalign (alignment, size);

        if (pointer == nullptr)
            return ENOMEM;

        *result = pointer;
        return 0;
    }

    void* valloc (std::size_t size)
    {
        noteAllocation();
        return __libc_memalign ((std::size_t) sysconf (_SC_PAGESIZE), size);
    }
}

namespace copperhaze::test::allocations
{
bool isCountingAvailable() noexcept
{
    // A memory checker such as valgrind puts its own allocator in place of these; then
    // nothing is counted, and the tests must not take silence for success.
    static const bool available = [] {
        beginCounting (nullptr);
        void* (*volatile allocate) (std::size_t) = std::malloc;
        auto* probe = allocate (16);
        const auto counts = endCounting();
        std::free (probe);
        return counts.total > 0;
    }();

    return available;
}

void beginCounting (const char* libraryNamePart) noexcept
{
    copperhaze::test::interposition::prepareStackWalks();

    watchedLibrary = libraryNamePart;
    countsOnThisThread = {};
    countingOnThisThread = true;
}

Counts endCounting() noexcept
{
    countingOnThisThread = false;
    return countsOnThisThread;
}
}

#else

namespace copperhaze::test::allocations
{
bool isCountingAvailable() noexcept { return false; }
void beginCounting (const char*) noexcept {}
Counts endCounting() noexcept { return {}; }
}

#endif
