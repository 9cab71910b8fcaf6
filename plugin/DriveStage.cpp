#include "plugin/DriveStage.h"
#include "plugin/StageBlock.h"
#include "platform/CpuDispatch.h"

namespace
{
    constexpr int chunkSize = StageBlock::chunkSize;

    static_assert (DriveStageState::wet == 1.0, "a wet share below 1 needs the dry mix back");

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

    /** What the per-sample steps before and after the folding hand each other. */
    struct Chunk
    {
        double xL[chunkSize], xR[chunkSize];  // inputs, silence replaced by the near-zero noise
        double a[chunkSize], b[chunkSize];    // clamped high-passed samples, folded in place
        double l[chunkSize], w[chunkSize];    // drive amount left for the last fold, output scale
    };

    /** One step of a one-pole low-pass with coefficient a. */
    inline double lowPass (double& memory, double a, double x) noexcept
    {
        memory = (1.0 - a) * memory + a * x;
        return memory;
    }

    /** Folds a chunk in place. While a sample's l is above 0.6 it takes a whole fold and l drops
        by 0.6; the rest of l makes the last, partial fold. Samples do not depend on each other
        here and usually share l, so the compiler runs the chunk as vector operations with
        masked lanes instead of one data-dependent loop per sample. */
    PLATFORM_VECTOR_CLONES
    void foldChunk (Chunk& c, int count) noexcept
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
    }
}

void DriveStageState::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    left = {};
    right = {};
    useFirst = true;
}

void processDriveStage (DriveStageState& state, cmn::SmoothedFloat& drive,
                        const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    const double a = DriveStageState::highPassAmount * DriveStageState::highPassAmount * DriveStageState::highPassAmount
                   / (state.sampleRate * (1.0 / 44100.0));

    const StageBlock::Channels io (inputs, outputs);
    Chunk c;

    StageBlock::forEachChunk (numSamples, [&] (int start, int count)
    {
        StageBlock::readInput (io.inL + start, c.xL, count, StageNoise::driveSeedLeft);
        StageBlock::readInput (io.inR + start, c.xR, count, StageNoise::driveSeedRight);

        for (int i = 0; i < count; ++i)
        {
            const float f = StageBlock::limitToUnit (drive.getNextValue() / 100.0f);
            c.l[i] = (2.0 * f) * (2.0 * f);
            c.w[i] = (double) (1.15f - f * 1.07999992f);

            // The high-pass: the input less its low-pass, whose states alternate sample by
            // sample between two pairs.
            auto& lowL = state.useFirst ? state.left.low1 : state.left.low2;
            auto& lowR = state.useFirst ? state.right.low1 : state.right.low2;
            state.useFirst = ! state.useFirst;

            c.a[i] = limitToUnitSwing (c.xL[i] - lowPass (lowL, a, c.xL[i]));
            c.b[i] = limitToUnitSwing (c.xR[i] - lowPass (lowR, a, c.xR[i]));
        }

        foldChunk (c, count);

        StageBlock::ditherAndWrite (c.a, c.b, state.left.dither, state.right.dither,
                                    io.outL + start, io.outR != nullptr ? io.outR + start : nullptr, count);
    });
}
