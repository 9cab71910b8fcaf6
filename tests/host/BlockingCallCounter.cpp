/*
 * Counts the calls through which a thread could block, such as locks, condition and semaphore
 * calls, sleeps, I/O and memory mapping, by defining libc's functions in the executable and
 * forwarding each to the real one. Each replacement passes its kind and name to one function,
 * which adds to thread-local tallies if counting is on for that thread and the watched library is
 * on the call stack. Counting starts and ends on the same thread, as the tallies, the flag and the
 * context-switch baseline all belong to it. Outside Linux with glibc, stubs report that counting
 * is unavailable.
 */
#include "tests/host/BlockingCallCounter.h"

#if defined(__linux__) && defined(__GLIBC__)

#include "tests/host/Interposition.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

// A namespace of its own, not an anonymous one: the host tests build as one unity file, beside
// the allocation counter's own thread-local state.
namespace copperhaze::test::blocking::detail
{

// Chooses the tally a call goes to. Read-write and spin locks count as mutex, semaphores as
// condition, and yields, sleeps, I/O and memory mapping as system.
enum class Kind
{
    mutex,
    condition,
    system
};

// Plain thread-local data of the executable: reading it neither locks nor allocates.
thread_local bool countingOnThisThread = false;
thread_local Counts countsOnThisThread;
// Null means no filter: every call on the counting thread is tallied.
thread_local const char* watchedLibrary = nullptr;
thread_local long switchesAtStart = 0;

// Reads the running total for the calling thread alone, so only the difference between two
// readings means anything. A failed reading gives 0.
long voluntarySwitches() noexcept
{
    rusage usage {};
    return getrusage (RUSAGE_THREAD, &usage) == 0 ? usage.ru_nvcsw : 0;
}

// Runs before the real function, so a call is counted by attempt: a trylock that finds the mutex
// taken still adds one.
void note (Kind kind, const char* name) noexcept
{
    if (! countingOnThisThread)
        return;

    // The stack walk may lock (the unwinder's own mutex): it must not count itself.
    countingOnThisThread = false;

    if (watchedLibrary == nullptr || interposition::isLibraryOnTheStack (watchedLibrary))
    {
        auto& c = countsOnThisThread;
        ++(kind == Kind::mutex ? c.mutexLocks : kind == Kind::condition ? c.conditionCalls
                                                                        : c.systemCalls);

        // Once the list is full, further names are dropped while the tallies keep rising, so the
        // names can be fewer than the calls. Only the pointer is kept, which is enough because the
        // names passed in are string literals.
        if (c.numNames < Counts::maxNames)
            c.names[c.numNames++] = name;
    }

    countingOnThisThread = true;
}
} // namespace copperhaze::test::blocking::detail

// Each replacement counts and forwards. The executable's definitions take precedence over
// libc's for every library in the process, the loaded plug-ins and libstdc++ (std::mutex,
// std::condition_variable) included.
#define COPPERHAZE_FORWARD(kind, ret, name, params, args) \
    ret name params \
    { \
        static std::atomic<ret (*) params> real { nullptr }; \
        copperhaze::test::blocking::detail::note (copperhaze::test::blocking::detail::Kind::kind, #name); \
        return copperhaze::test::interposition::next (real, #name) args; \
    }

// C linkage gives these definitions the plain symbol names that libraries look up. Unlocking is
// not replaced, so a lock and unlock pair counts once.
extern "C"
{
    COPPERHAZE_FORWARD (mutex, int, pthread_mutex_lock, (pthread_mutex_t * m), (m))
    COPPERHAZE_FORWARD (mutex, int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
    COPPERHAZE_FORWARD (mutex, int, pthread_mutex_timedlock, (pthread_mutex_t * m, const timespec* t), (m, t))
    COPPERHAZE_FORWARD (mutex, int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
    COPPERHAZE_FORWARD (mutex, int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
    COPPERHAZE_FORWARD (mutex, int, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
    COPPERHAZE_FORWARD (mutex, int, pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
    COPPERHAZE_FORWARD (mutex, int, pthread_spin_lock, (pthread_spinlock_t * l), (l))

    COPPERHAZE_FORWARD (condition, int, pthread_cond_signal, (pthread_cond_t * c), (c))
    COPPERHAZE_FORWARD (condition, int, pthread_cond_broadcast, (pthread_cond_t * c), (c))
    COPPERHAZE_FORWARD (condition, int, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
    COPPERHAZE_FORWARD (condition, int, pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const timespec* t), (c, m, t))
    COPPERHAZE_FORWARD (condition, int, pthread_cond_clockwait, (pthread_cond_t * c, pthread_mutex_t* m, clockid_t k, const timespec* t), (c, m, k, t))
    COPPERHAZE_FORWARD (condition, int, sem_post, (sem_t * s), (s))
    COPPERHAZE_FORWARD (condition, int, sem_wait, (sem_t * s), (s))
    COPPERHAZE_FORWARD (condition, int, sem_timedwait, (sem_t * s, const timespec* t), (s, t))

    COPPERHAZE_FORWARD (system, int, sched_yield, (void), ())
    COPPERHAZE_FORWARD (system, int, nanosleep, (const timespec* a, timespec* b), (a, b))
    COPPERHAZE_FORWARD (system, int, clock_nanosleep, (clockid_t k, int f, const timespec* a, timespec* b), (k, f, a, b))
    COPPERHAZE_FORWARD (system, int, usleep, (useconds_t u), (u))
    COPPERHAZE_FORWARD (system, ssize_t, write, (int fd, const void* b, size_t n), (fd, b, n))
    COPPERHAZE_FORWARD (system, ssize_t, read, (int fd, void* b, size_t n), (fd, b, n))
    COPPERHAZE_FORWARD (system, int, poll, (pollfd * f, nfds_t n, int t), (f, n, t))
    COPPERHAZE_FORWARD (system, int, select, (int n, fd_set* r, fd_set* w, fd_set* e, timeval* t), (n, r, w, e, t))
    COPPERHAZE_FORWARD (system, int, close, (int fd), (fd))
    COPPERHAZE_FORWARD (system, ssize_t, send, (int fd, const void* b, size_t n, int f), (fd, b, n, f))
    COPPERHAZE_FORWARD (system, ssize_t, recv, (int fd, void* b, size_t n, int f), (fd, b, n, f))
    COPPERHAZE_FORWARD (system, void*, mmap, (void* a, size_t n, int p, int f, int fd, off_t o), (a, n, p, f, fd, o))
    COPPERHAZE_FORWARD (system, int, munmap, (void* a, size_t n), (a, n))
    COPPERHAZE_FORWARD (system, int, madvise, (void* a, size_t n, int advice), (a, n, advice))
    COPPERHAZE_FORWARD (system, int, mprotect, (void* a, size_t n, int p), (a, n, p))

    long syscall (long number, ...)
    {
        // Written out because the macro forwards a fixed parameter list, and this function is
        // variadic.
        static std::atomic<long (*) (long, ...)> real { nullptr };
        copperhaze::test::blocking::detail::note (copperhaze::test::blocking::detail::Kind::system, "syscall");

        va_list list;
        va_start (list, number);
        // A Linux system call takes at most six arguments, and the wrapper does not know how many
        // this number uses, so it forwards six.
        long a[6];
        for (auto& arg : a)
            arg = va_arg (list, long);
        va_end (list);

        return copperhaze::test::interposition::next (real, "syscall") (number, a[0], a[1], a[2], a[3], a[4], a[5]);
    }
}

#undef COPPERHAZE_FORWARD

namespace copperhaze::test::blocking
{
using namespace detail;

bool isCountingAvailable() noexcept
{
    // The probe runs once, on the first call, and restarts the calling thread's counts. Make that
    // first call before beginCounting, not between it and endCounting.
    static const bool available = [] {
        pthread_mutex_t probe = PTHREAD_MUTEX_INITIALIZER;
        beginCounting (nullptr);
        // Reading the pointer through a volatile makes the compiler emit a real call, which
        // resolves to whichever definition is in force at run time.
        int (*volatile lock) (pthread_mutex_t*) = pthread_mutex_lock;
        lock (&probe);
        const auto counts = endCounting();
        pthread_mutex_unlock (&probe);
        return counts.mutexLocks > 0;
    }();

    return available;
}

void beginCounting (const char* libraryNamePart) noexcept
{
    // Done while the flag is still off, so locks taken during this preparation are not tallied.
    interposition::prepareStackWalks();

    // The pointer is stored, not the text, so the caller's string must stay alive until
    // endCounting.
    watchedLibrary = libraryNamePart;
    countsOnThisThread = {};
    switchesAtStart = voluntarySwitches();
    // Set last, once the tallies are cleared and the baseline is taken.
    countingOnThisThread = true;
}

Counts endCounting() noexcept
{
    countingOnThisThread = false;
    auto counts = countsOnThisThread;
    // The switches cover the whole thread, whichever library caused them. The clamp keeps a failed
    // second reading from wrapping to a huge unsigned value: a start of 12 and an end of 0 give 0,
    // not -12.
    counts.voluntarySwitches = (std::size_t) std::max (0L, voluntarySwitches() - switchesAtStart);
    return counts;
}
}

#else

namespace copperhaze::test::blocking
{
bool isCountingAvailable() noexcept { return false; }
void beginCounting (const char*) noexcept {}
Counts endCounting() noexcept { return {}; }
}

#endif

namespace copperhaze::test::blocking
{
// Sums the tallies in full, but appends the other's names only while there is room, in their
// order.
void Counts::add (const Counts& other) noexcept
{
    mutexLocks += other.mutexLocks;
    conditionCalls += other.conditionCalls;
    systemCalls += other.systemCalls;
    voluntarySwitches += other.voluntarySwitches;

    for (int i = 0; i < other.numNames && numNames < maxNames; ++i)
        names[numNames++] = other.names[i];
}

// With one lock noted, the text ends in "0 voluntary context switches (pthread_mutex_lock)"; with
// no names, the parentheses are left out.
std::string Counts::describe() const
{
    std::string text = std::to_string (mutexLocks) + " mutex locks, " + std::to_string (conditionCalls) + " condition calls, " + std::to_string (systemCalls) + " system calls, " + std::to_string (voluntarySwitches) + " voluntary context switches";

    for (int i = 0; i < numNames; ++i)
        text += (i == 0 ? " (" : ", ") + std::string (names[i]);

    return text + (numNames > 0 ? ")" : "");
}
}
