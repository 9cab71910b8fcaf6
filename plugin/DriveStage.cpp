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
    double xL[chunkSize], xR[chunkSize];           // inputs, silence replaced by the near-zero noise
    double foldedL[chunkSize], foldedR[chunkSize]; // clamped high-passed samples, folded in place
    double remainingFold[chunkSize];               // the drive's fold amount not yet applied
    double outputScale[chunkSize];                 // gain after the last fold, falling with drive
};

/** One step of a one-pole low-pass with coefficient a. */
inline double lowPass (double& memory, double a, double x) noexcept
{
    memory = (1.0 - a) * memory + a * x;
    return memory;
}

/** Folds a chunk in place. While a sample's remaining fold is above 0.6 it takes a whole
    fold and the remainder drops by 0.6; what is left makes the last, partial fold. Samples
    do not depend on each other here and usually share the fold amount, so the compiler runs
    the chunk as vector operations with masked lanes instead of one data-dependent loop per
    sample. */
PLATFORM_VECTOR_CLONES
void foldChunk (Chunk& c, int count) noexcept
{
    for (int active = count; active > 0;)
    {
        active = 0;

        for (int i = 0; i < count; ++i)
        {
            const bool fold = c.remainingFold[i] > 0.6;
            active += fold ? 1 : 0;
            c.remainingFold[i] = fold ? c.remainingFold[i] - 0.6 : c.remainingFold[i];
            c.foldedL[i] = fold ? bend (c.foldedL[i], 0.6) * 1.6 : c.foldedL[i];
            c.foldedR[i] = fold ? bend (c.foldedR[i], 0.6) * 1.6 : c.foldedR[i];
        }
    }

    for (int i = 0; i < count; ++i)
    {
        c.foldedL[i] = bend (c.foldedL[i], c.remainingFold[i]) * (c.remainingFold[i] + 1.0) * c.outputScale[i];
        c.foldedR[i] = bend (c.foldedR[i], c.remainingFold[i]) * (c.remainingFold[i] + 1.0) * c.outputScale[i];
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
    const double a = DriveStageState::highPassAmount * DriveStageState::highPassAmount * DriveStageState::highPassAmount / (state.sampleRate * (1.0 / 44100.0));

    const StageBlock::Channels io (inputs, outputs);
    Chunk c;

    StageBlock::forEachChunk (numSamples, [&] (int start, int count) {
        StageBlock::readInput (io.inL + start, c.xL, count, StageNoise::driveSeedLeft);
        StageBlock::readInput (io.inR + start, c.xR, count, StageNoise::driveSeedRight);

        for (int i = 0; i < count; ++i)
        {
            const float f = StageBlock::limitToUnit (drive.getNextValue() / 100.0f);
            c.remainingFold[i] = (2.0 * f) * (2.0 * f);
            c.outputScale[i] = (double) (1.15f - f * 1.07999992f);

            // The high-pass: the input less its low-pass, whose states alternate sample by
            // sample between two pairs.
            auto& lowL = state.useFirst ? state.left.low1 : state.left.low2;
            auto& lowR = state.useFirst ? state.right.low1 : state.right.low2;
            state.useFirst = ! state.useFirst;

            c.foldedL[i] = limitToUnitSwing (c.xL[i] - lowPass (lowL, a, c.xL[i]));
            c.foldedR[i] = limitToUnitSwing (c.xR[i] - lowPass (lowR, a, c.xR[i]));
        }

        foldChunk (c, count);

        StageBlock::ditherAndWrite (c.foldedL, c.foldedR, state.left.dither, state.right.dither,
                                    io.outL + start, io.outR != nullptr ? io.outR + start : nullptr, count);
    });
}
