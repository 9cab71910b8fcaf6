/*
 * Reads the processor time a thread has used, from the kernel and user times on Windows and from
 * the thread's own CPU clock elsewhere, and returns -1 when the thread cannot be queried.
 */
#include "tests/unit/spectrum/SpectrumTestHelpers.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <time.h>
#endif

double spectrumtest::threadCpuSeconds (juce::Thread& thread)
{
#ifdef _WIN32
    const auto handle = OpenThread (THREAD_QUERY_LIMITED_INFORMATION, FALSE, (DWORD) (juce::pointer_sized_int) thread.getThreadId());
    if (handle == nullptr)
        return -1.0;

    FILETIME created {}, exited {}, kernel {}, user {};
    const bool ok = GetThreadTimes (handle, &created, &exited, &kernel, &user) != 0;
    CloseHandle (handle);

    // A FILETIME splits a count of 100 ns units into two 32-bit halves; joined, 10,000,000 ticks
    // times 1.0e-7 give one second.
    auto ticks = [] (FILETIME t) { return (double) (((unsigned long long) t.dwHighDateTime << 32) | t.dwLowDateTime); };
    return ok ? (ticks (kernel) + ticks (user)) * 1.0e-7 : -1.0;
#else
    clockid_t clock {};
    if (pthread_getcpuclockid ((pthread_t) thread.getThreadId(), &clock) != 0)
        return -1.0;

    timespec ts {};
    clock_gettime (clock, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
#endif
}
