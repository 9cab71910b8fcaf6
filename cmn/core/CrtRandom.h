#pragma once

#include <cstdint>

namespace cmn
{

/** The pseudo-random integers of the effect's dither and seeds: uniform in 0..32767, one
    generator per calling thread so that audio threads never share state or take a lock.
    The sequence is the classic C runtime's linear congruential one, seeded with 1. */
struct CrtRandom
{
    static constexpr int maxValue = 32767;

    static int next() noexcept
    {
        auto& state = threadState();
        state = state * 214013u + 2531011u;
        return (int) ((state >> 16) & 0x7fffu);
    }

    static void seed (uint32_t newSeed) noexcept { threadState() = newSeed; }

private:
    static uint32_t& threadState() noexcept
    {
        // Initial-exec: the plug-in library's thread-local data then lives in the static TLS
        // area reserved at load time. The default model for a loaded library has the C runtime
        // allocate it on a thread's first access, which is the audio thread's first block.
#if defined(__ELF__)
        thread_local uint32_t state __attribute__ ((tls_model ("initial-exec"))) = 1;
#else
        thread_local uint32_t state = 1;
#endif
        return state;
    }
};

} // namespace cmn
