#include "plugin/WarmthStage.h"
#include "plugin/FastSine.h"
#include "plugin/StageBlock.h"
#include "platform/CpuDispatch.h"

namespace
{
    constexpr int chunkSize = StageBlock::chunkSize;

    /** The bend passes: a whole pass (J = 1.557079633) while more than one is left, then the
        partial rest. */
    constexpr double passes = WarmthStageState::depth * 2.0 > 1.0 ? (WarmthStageState::depth * 2.0) * (WarmthStageState::depth * 2.0)
                                                                  : WarmthStageState::depth * 2.0;

    static_assert (passes > 0.0 && passes <= 1.0, "more than one bend pass needs the whole-pass strength back");
    static_assert (WarmthStageState::slopeDrive == 0.0, "a slope drive needs the slope term back");
    static_assert (WarmthStageState::trim == 1.0, "a trim needs its gain back");

    /** The bend of one chunk of one channel, in place on x; dry holds the input. The single,
        partial pass bends the positive half-wave by J - u and the negative one by J + u, with
        J = (B * 0.557079633 + 1) * passes. With the slope term at zero the sine arguments stay
        within [0, pi/2], and samples do not depend on each other, so the compiler vectorises
        the whole chunk. */
    PLATFORM_VECTOR_CLONES
    void bendChunk (double* x, const double* dry, const double* warmthValue, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const double wv = warmthValue[i];
            const double u = wv / 100.0 / 1.5707963267948966;
            const double bias = 1.0 - wv / 100.0;
            const double j = (bias * 0.557079633 + 1.0) * passes;

            const double v = x[i];
            const double m = FastSine::sinUpToHalfPi (std::min (std::abs (v), FastSine::halfPi));
            const double n = FastSine::sinUpToHalfPi (std::min (m * j, FastSine::halfPi));

            const bool positive = v > 0.0;
            const double d = positive ? j - u : j + u;
            const double bent = d * n;
            const double y = v * (1.0 - d) + (positive ? bent : -bent);

            x[i] = dry[i] * (1.0 - WarmthStageState::wet) + y * WarmthStageState::wet;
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
    double dryL[chunkSize], dryR[chunkSize], xL[chunkSize], xR[chunkSize];

    StageBlock::forEachChunk (numSamples, [&] (int start, int count)
    {
        StageBlock::readInput (io.inL + start, dryL, count, StageNoise::warmthSeedLeft);
        StageBlock::readInput (io.inR + start, dryR, count, StageNoise::warmthSeedRight);

        for (int i = 0; i < count; ++i)
        {
            warmthValue[i] = StageBlock::limitToPercent (warmth.getNextValue());
            xL[i] = dryL[i];
            xR[i] = dryR[i];
        }

        // Only the slope term reads the step from the previous sample, so only the chunk's
        // last one needs keeping.
        state.left.previous = dryL[count - 1];
        state.right.previous = dryR[count - 1];

        bendChunk (xL, dryL, warmthValue, count);
        bendChunk (xR, dryR, warmthValue, count);

        StageBlock::ditherAndWrite (xL, xR, state.left.dither, state.right.dither,
                                    io.outL + start, io.outR != nullptr ? io.outR + start : nullptr, count);
    });
}
