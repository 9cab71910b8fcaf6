#pragma once

#include <cstdint>

namespace cmn
{

/** CrtRandom's generator and its jumps: entry i of the table takes a state i + 1 steps
    ahead, as state * multiplier[i] + increment[i]. */
struct CrtRandomJumps
{
    static constexpr uint32_t stepMultiplier = 214013u;
    static constexpr uint32_t stepIncrement = 2531011u;
    static constexpr int maxRun = 128;

    uint32_t multiplier[maxRun] {};
    uint32_t increment[maxRun] {};

    constexpr CrtRandomJumps()
    {
        uint32_t m = stepMultiplier, c = stepIncrement;

        for (int i = 0; i < maxRun; ++i)
        {
            multiplier[i] = m;
            increment[i] = c;
            m = m * stepMultiplier;
            c = c * stepMultiplier + stepIncrement;
        }
    }

    static const CrtRandomJumps table;
};

inline constexpr CrtRandomJumps CrtRandomJumps::table {};

/** The pseudo-random integers of the effect's dither and seeds: uniform in 0..32767, one
    generator per calling thread so that audio threads never share state or take a lock.
    The sequence is the classic C runtime's linear congruential one, seeded with 1. */
struct CrtRandom
{
    static constexpr int maxValue = 32767;

    static int next() noexcept
    {
        auto& state = threadState();
        state = state * CrtRandomJumps::stepMultiplier + CrtRandomJumps::stepIncrement;
        return (int) ((state >> 16) & 0x7fffu);
    }

    static void seed (uint32_t newSeed) noexcept { threadState() = newSeed; }

    /** The most values one nextRun call gives. */
    static constexpr int maxRun = CrtRandomJumps::maxRun;

    /** The next count values (at most maxRun), as count calls of next would give them. Each
        value is computed from the state before the run by a jump of the generator, so the
        values do not wait on each other and the loop vectorises. */
    static void nextRun (int* values, int count) noexcept
    {
        auto& state = threadState();
        const auto start = state;

        for (int i = 0; i < count; ++i)
            values[i] = (int) (((start * CrtRandomJumps::table.multiplier[i] + CrtRandomJumps::table.increment[i]) >> 16) & 0x7fffu);

        if (count > 0)
            state = start * CrtRandomJumps::table.multiplier[count - 1] + CrtRandomJumps::table.increment[count - 1];
    }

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
