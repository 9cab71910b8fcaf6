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

    /** Makes fillNearZero look its values up in a table of the whole period (1.7 MB), built
        once per process on the first call. Not for the audio thread; until it has run,
        fillNearZero computes the same values. */
    static void prepareTable();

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

    /** The most samples one ditherARun call takes. */
    static constexpr int maxDitherRun = 64;

    /** ditherA over count samples of one channel (at most maxDitherRun), with the random
        numbers at draws[0], draws[2], ... (the other channel's lie between them). */
    static void ditherARun (const double* y, const int* draws, double& previous, double* out, int count) noexcept;

    /** White dither from a xorshift generator whose state lives in seed. */
    static double ditherB (double y, uint32_t& seed) noexcept
    {
        seed = nextXorshift (seed);
        return addDitherB (y, seed);
    }

    /** The second half of ditherB, for a seed that has already been advanced. */
    static double addDitherB (double y, uint32_t advancedSeed) noexcept
    {
        return addDitherB (y, advancedSeed, floatExponent ((float) y));
    }

    /** The same, with floatExponent ((float) y) already known. */
    static double addDitherB (double y, uint32_t advancedSeed, int exponent) noexcept
    {
        return y + powerOfTwo (exponent + 62) * (((double) advancedSeed - 2147483647.0) * 5.5e-36);
    }

    /** floatExponent for normal numbers and zero, without a branch; special is raised for
        the others (subnormals, infinities, NaN), whose exponent this does not give. */
    static int plainFloatExponent (float v, int& special) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        const auto biased = (int) ((bits >> 23) & 0xffu);
        const auto magnitude = bits & 0x7fffffffu;

        special |= ((magnitude - 1u < 0x7fffffu) | (biased == 0xff)) ? 1 : 0;
        return biased == 0 ? 0 : biased - 126;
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
        // Silence makes zeros frequent and unpredictable, so they take no branch of their own.
        int special = 0;
        const auto exponent = plainFloatExponent (v, special);
        return special != 0 ? frexpExponent (v) : exponent;
    }

    static int frexpExponent (float v) noexcept
    {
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
