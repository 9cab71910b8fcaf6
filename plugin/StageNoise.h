#pragma once

#include "cmn/core/CrtRandom.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

/** The noise the stages add on purpose: a near-zero signal that keeps silent input from
    producing exact zeros (and denormals further on), and the two dithers that spread the
    rounding to single precision. */
struct StageNoise
{
    /** Seeds of the near-zero noise, shared by every instance in the process. They are only
        read and written on audio threads; relaxed atomics keep concurrent instances defined
        without a lock (an interleaved update merely repeats or skips part of the sequence). */
    static inline std::atomic<int32_t> driveSeedLeft { 0 };
    static inline std::atomic<int32_t> driveSeedRight { 0 };
    static inline std::atomic<int32_t> warmthSeedLeft { 0 };
    static inline std::atomic<int32_t> warmthSeedRight { 0 };

    /** Advances the seed and returns a value below 17e-16, or 0. */
    static double nearZero (std::atomic<int32_t>& seed) noexcept
    {
        auto s = seed.load (std::memory_order_relaxed);
        s = s % 1700021 + 1;
        seed.store (s, std::memory_order_relaxed);

        auto x = wrappingMultiply (s, s) % 170003;
        x = wrappingMultiply (x, x) % 17011;
        x = wrappingMultiply (x, x) % 1709;
        x = wrappingMultiply (x, x) % 173;
        x = wrappingMultiply (x, x) % 17;
        return (double) x * 1e-8 * 1e-8;
    }

    /** The values of count calls of nearZero, advancing the seed as they would; count is at
        most a stage's chunk, far below the seed's period of 1700021. Silence makes the drive
        and warmth stages draw the noise for every sample; one call per chunk lets the five
        dependent remainders of neighbouring samples run side by side. */
    static void fillNearZero (std::atomic<int32_t>& seed, double* values, int count) noexcept;

    /** Noise-shaped dither for the rounding to single precision: each call adds this
        sample's noise and subtracts the previous one, kept in previous. */
    static double ditherA (double y, double& previous) noexcept
    {
        const auto exponent = floatExponent ((float) y);
        const auto noise = (double) cmn::CrtRandom::next() / 2.5352238292040035e30 * powerOfTwo (exponent + 62);
        y = y + noise - previous;
        previous = noise;
        return y;
    }

    /** White dither from a xorshift generator whose state lives in seed. */
    static double ditherB (double y, uint32_t& seed) noexcept
    {
        seed = nextXorshift (seed);
        return addDitherB (y, seed);
    }

    /** The second half of ditherB, for a seed that has already been advanced. */
    static double addDitherB (double y, uint32_t advancedSeed) noexcept
    {
        const auto exponent = floatExponent ((float) y);
        return y + powerOfTwo (exponent + 62) * (((double) advancedSeed - 2147483647.0) * 5.5e-36);
    }

    static uint32_t nextXorshift (uint32_t s) noexcept
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }

    /** The exponent e of frexp: |v| = m * 2^e with m in [0.5, 1); 0 for zero. */
    static int floatExponent (float v) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        const auto biased = (int) ((bits >> 23) & 0xffu);

        // Normal numbers need no library call; zero, subnormals, infinities and NaN take frexp.
        if (biased != 0 && biased != 0xff)
            return biased - 126;

        int exponent = 0;
        std::frexp (v, &exponent);
        return exponent;
    }

    /** 2^e, built directly; e stays far inside the double range for any float's exponent. */
    static double powerOfTwo (int e) noexcept
    {
        const auto bits = (uint64_t) (e + 1023) << 52;
        double result;
        std::memcpy (&result, &bits, sizeof (result));
        return result;
    }

private:
    static int32_t wrappingMultiply (int32_t a, int32_t b) noexcept
    {
        return (int32_t) ((uint32_t) a * (uint32_t) b);
    }
};
