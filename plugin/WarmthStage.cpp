#include "plugin/WarmthStage.h"
#include "plugin/FastSine.h"
#include "plugin/StageBlock.h"
#include "platform/CpuDispatch.h"

namespace
{
constexpr int chunkSize = StageBlock::chunkSize;

/** The number of bend passes: twice the depth, squared when above 1. Passes beyond the
    last would bend with the whole-pass strength J = 1.557079633; the fixed depth leaves a
    single partial pass, so that strength has no code. */
constexpr double passes = WarmthStageState::depth * 2.0 > 1.0 ? (WarmthStageState::depth * 2.0) * (WarmthStageState::depth * 2.0)
                                                              : WarmthStageState::depth * 2.0;

static_assert (passes > 0.0 && passes <= 1.0, "more than one bend pass needs the whole-pass strength back");
static_assert (WarmthStageState::slopeDrive == 0.0, "a slope drive needs the slope term back");
static_assert (WarmthStageState::trim == 1.0, "a trim needs its gain back");

/** The bend of one chunk of one channel, from the input dry into out, mixed with the dry
    input. The single, partial pass bends the positive half-wave by J - u and the negative
    one by J + u, with J = (B * 0.557079633 + 1) * passes. With the slope term at zero the
    sine arguments stay within [0, pi/2], and samples do not depend on each other, so the
    compiler vectorises the whole chunk. */
PLATFORM_VECTOR_CLONES
void bendChunk (const double* dry, double* out, const double* warmthValue, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const double wv = warmthValue[i];
        const double u = wv / 100.0 / 1.5707963267948966;
        const double bias = 1.0 - wv / 100.0;
        const double j = (bias * 0.557079633 + 1.0) * passes;

        const double v = dry[i];
        const double m = FastSine::sinUpToHalfPi (std::min (std::abs (v), FastSine::halfPi));
        const double n = FastSine::sinUpToHalfPi (std::min (m * j, FastSine::halfPi));

        const bool positive = v > 0.0;
        const double d = positive ? j - u : j + u;
        const double bent = d * n;
        const double y = v * (1.0 - d) + (positive ? bent : -bent);

        out[i] = v * (1.0 - WarmthStageState::wet) + y * WarmthStageState::wet;
    }
}
}

void WarmthStageState::prepare() noexcept
{
    left = {};
    right = {};
}

void processWarmthStage (WarmthStageState& state, cmn::SmoothedFloat& warmth,
                         const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    const StageBlock::Channels io (inputs, outputs);

    double warmthValue[chunkSize];
    double dryL[chunkSize], dryR[chunkSize], yL[chunkSize], yR[chunkSize];

    StageBlock::forEachChunk (numSamples, [&] (int start, int count) {
        StageBlock::readInput (io.inL + start, dryL, count, StageNoise::warmthSeedLeft);
        StageBlock::readInput (io.inR + start, dryR, count, StageNoise::warmthSeedRight);

        for (int i = 0; i < count; ++i)
            warmthValue[i] = StageBlock::limitToPercent (warmth.getNextValue());

        // Only the slope term reads the step from the previous sample, so only the chunk's
        // last one needs keeping.
        state.left.previous = dryL[count - 1];
        state.right.previous = dryR[count - 1];

        bendChunk (dryL, yL, warmthValue, count);
        bendChunk (dryR, yR, warmthValue, count);

        StageBlock::ditherAndWrite (yL, yR, state.left.dither, state.right.dither,
                                    io.outL + start, io.outR != nullptr ? io.outR + start : nullptr, count);
    });
}
