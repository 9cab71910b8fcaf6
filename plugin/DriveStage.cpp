#include "plugin/DriveStage.h"
#include "plugin/FastSine.h"
#include "plugin/StageNoise.h"

#include <algorithm>

namespace
{
    /** Samples per chunk; see foldChunk. */
    constexpr int chunkSize = 64;

    /** A value that is not a number counts as 0 and anything outside 0..1 is pinned to it, so
        a broken parameter can neither stall the folding loop nor reach the output. */
    float limitToUnit (float value) noexcept
    {
        return value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f;
    }

    double limitToUnitSwing (double v) noexcept
    {
        return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
    }

    /** One soft fold: bends the sample towards zero by its own magnitude times amount. */
    inline double bend (double v, double amount) noexcept
    {
        const double bent = std::abs (v) * amount;
        return v - bent * v * bent;
    }

    double readInput (const float* channel, int i, std::atomic<int32_t>& noiseSeed) noexcept
    {
        const double x = channel[i];
        return std::abs (x) < 1.2e-38 ? StageNoise::nearZero (noiseSeed) : x;
    }

    /** What the per-sample steps before and after the folding hand each other. */
    struct Chunk
    {
        double xL[chunkSize], xR[chunkSize];  // inputs, for the dry part of the mix
        double a[chunkSize], b[chunkSize];    // clamped high-passed samples, folded in place
        double l[chunkSize], w[chunkSize];    // drive amount left for the last fold, output scale
    };

    /** Folds a chunk in place. While a sample's l is above 0.6 it takes a whole fold and l drops
        by 0.6; the rest of l makes the last, partial fold. Samples do not depend on each other
        here and usually share l, so the compiler runs the chunk as vector operations with
        masked lanes instead of one data-dependent loop per sample. */
    COPPERHAZE_VECTOR_CLONES
    void foldChunk (Chunk& c, int count, double wet) noexcept
    {
        for (int active = count; active > 0;)
        {
            active = 0;

            for (int i = 0; i < count; ++i)
            {
                const bool fold = c.l[i] > 0.6;
                active += fold ? 1 : 0;
                c.l[i] = fold ? c.l[i] - 0.6 : c.l[i];
                c.a[i] = fold ? bend (c.a[i], 0.6) * 1.6 : c.a[i];
                c.b[i] = fold ? bend (c.b[i], 0.6) * 1.6 : c.b[i];
            }
        }

        for (int i = 0; i < count; ++i)
        {
            c.a[i] = bend (c.a[i], c.l[i]) * (c.l[i] + 1.0) * c.w[i];
            c.b[i] = bend (c.b[i], c.l[i]) * (c.l[i] + 1.0) * c.w[i];
        }

        if (wet < 1.0)
        {
            const double dry = 1.0 - wet;

            for (int i = 0; i < count; ++i)
            {
                c.a[i] = c.xL[i] * dry + c.a[i] * wet;
                c.b[i] = c.xR[i] * dry + c.b[i] * wet;
            }
        }
    }
}

void DriveStageState::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    ditherL = ditherR = 0.0;
    lowL1 = lowL2 = lowR1 = lowR2 = 0.0;
    useFirst = true;
}

void processDriveStage (DriveStageState& state, cmn::PluginProcessor::SmoothedFloat& drive,
                        const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    const double a = state.highPassAmount * state.highPassAmount * state.highPassAmount
                   / (state.sampleRate * (1.0 / 44100.0));

    // A one-channel buffer: the left input also feeds the right path, whose result is dropped.
    const float* inL = inputs[0];
    const float* inR = inputs[1] != nullptr ? inputs[1] : inputs[0];

    Chunk c;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);

        for (int i = 0; i < count; ++i)
        {
            const float f = limitToUnit (drive.getNextValue() / 100.0f);
            c.l[i] = (2.0 * f) * (2.0 * f);
            c.w[i] = (double) (1.15f - f * 1.07999992f);

            const double xL = readInput (inL, start + i, StageNoise::driveSeedLeft);
            const double xR = readInput (inR, start + i, StageNoise::driveSeedRight);
            c.xL[i] = xL;
            c.xR[i] = xR;

            // The low-pass states alternate sample by sample between two pairs.
            double lowL, lowR;

            if (state.useFirst)
            {
                state.lowL1 = (1.0 - a) * state.lowL1 + a * xL;
                state.lowR1 = (1.0 - a) * state.lowR1 + a * xR;
                lowL = state.lowL1;
                lowR = state.lowR1;
            }
            else
            {
                state.lowL2 = (1.0 - a) * state.lowL2 + a * xL;
                state.lowR2 = (1.0 - a) * state.lowR2 + a * xR;
                lowL = state.lowL2;
                lowR = state.lowR2;
            }

            state.useFirst = ! state.useFirst;

            c.a[i] = limitToUnitSwing (xL - lowL);
            c.b[i] = limitToUnitSwing (xR - lowR);
        }

        foldChunk (c, count, state.wet);

        // The dither draws its random numbers left, right, sample after sample.
        for (int i = 0; i < count; ++i)
        {
            const double yL = StageNoise::ditherA (c.a[i], state.ditherL);
            const double yR = StageNoise::ditherA (c.b[i], state.ditherR);

            outputs[0][start + i] = (float) yL;

            if (outputs[1] != nullptr)
                outputs[1][start + i] = (float) yR;
        }
    }
}
