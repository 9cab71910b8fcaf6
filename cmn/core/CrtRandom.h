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

    static void seed (uint32_t newSeed) noexcept    { threadState() = newSeed; }

private:
    static uint32_t& threadState() noexcept
    {
        thread_local uint32_t state = 1;
        return state;
    }
};

} // namespace cmn
