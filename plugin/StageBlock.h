#pragma once

#include "plugin/StageNoise.h"

#include <algorithm>
#include <atomic>
#include <cmath>

/** What the three stages share around their own maths: the block taken in chunks, the two
    channels with the one-channel rule, the input read with its silence substitute, the limits
    on parameter values, and the dither-and-write tail. */
struct StageBlock
{
    /** Samples per chunk. A stage runs each step over a whole chunk before the next, so the
        compiler can vectorise the steps in which samples do not depend on each other; the
        chunk's arrays stay in the first-level cache. */
    static constexpr int chunkSize = 64;

    /** Below this magnitude an input sample counts as silence for the drive and warmth stages
        and is replaced by the near-zero noise. */
    static constexpr double silenceThreshold = 1.2e-38;

    /** The stage's inputs and outputs as {left, right}, which may be the same channels. A null
        right channel means a one-channel buffer: the left input then feeds the right path too
        (its results are dropped), and nothing is written for the right. */
    struct Channels
    {
        Channels (const float* const* inputs, float* const* outputs) noexcept
            : inL (inputs[0]), inR (inputs[1] != nullptr ? inputs[1] : inputs[0]),
              outL (outputs[0]), outR (outputs[1])
        {
        }

        const float* inL;
        const float* inR;
        float* outL;
        float* outR;
    };

    /** Calls process (start, count) for each chunk of the block, in order. */
    template <typename ProcessChunk>
    static void forEachChunk (int numSamples, ProcessChunk&& process) noexcept
    {
        for (int start = 0; start < numSamples; start += chunkSize)
            process (start, std::min (chunkSize, numSamples - start));
    }

    /** A value that is not a number counts as 0 and anything outside 0..1 is pinned to it, so
        a broken parameter can neither stall a loop nor reach the output. */
    static float limitToUnit (float value) noexcept
    {
        return value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f;
    }

    /** The same for a value on the parameters' 0..100 scale. */
    static double limitToPercent (float value) noexcept
    {
        return value >= 0.0f ? (value <= 100.0f ? (double) value : 100.0) : 0.0;
    }

    /** Reads count samples of one channel; silent ones take the near-zero noise of seed, one
        value after the other in sample order. A chunk without silence draws nothing. */
    static void readInput (const float* channel, double* x, int count, std::atomic<int32_t>& seed) noexcept
    {
        int silent = 0;

        for (int i = 0; i < count; ++i)
        {
            x[i] = channel[i];
            silent += std::abs (x[i]) < silenceThreshold ? 1 : 0;
        }

        if (silent == 0)
            return;

        // Silence usually fills whole chunks: the noise then is the chunk, in order.
        if (silent == count)
        {
            StageNoise::fillNearZero (seed, x, count);
            return;
        }

        double noise[chunkSize];
        StageNoise::fillNearZero (seed, noise, silent);

        for (int i = 0, next = 0; i < count; ++i)
            if (std::abs (x[i]) < silenceThreshold)
                x[i] = noise[next++];
    }

    /** Dither A on both channels and the rounding to single precision. The dither draws its
        random numbers left, right, sample after sample, all of a chunk at once. */
    static void ditherAndWrite (const double* yL, const double* yR, double& ditherL, double& ditherR,
                                float* outL, float* outR, int count) noexcept
    {
        static_assert (2 * chunkSize <= cmn::CrtRandom::maxRun && chunkSize <= StageNoise::maxDitherRun,
                       "a chunk's draws and dither must fit one run");

        int draws[2 * chunkSize];
        cmn::CrtRandom::nextRun (draws, 2 * count);

        double l[chunkSize], r[chunkSize];
        StageNoise::ditherARun (yL, draws, ditherL, l, count);
        StageNoise::ditherARun (yR, draws + 1, ditherR, r, count);

        for (int i = 0; i < count; ++i)
            outL[i] = (float) l[i];

        if (outR != nullptr)
            for (int i = 0; i < count; ++i)
                outR[i] = (float) r[i];
    }
};
