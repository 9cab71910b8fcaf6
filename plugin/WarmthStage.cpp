#include "plugin/WarmthStage.h"
#include "plugin/FastSine.h"
#include "plugin/StageNoise.h"

#include <algorithm>

namespace
{
    constexpr double pi = 3.141592653589793;

    /** Samples per chunk; see bendChunk. */
    constexpr int chunkSize = 64;

    /** A value that is not a number counts as 0, anything outside 0..100 is pinned to it. */
    double limitToPercent (float value) noexcept
    {
        return value >= 0.0f ? (value <= 100.0f ? (double) value : 100.0) : 0.0;
    }

    double readInput (const float* channel, int i, std::atomic<int32_t>& noiseSeed) noexcept
    {
        const double x = channel[i];
        return std::abs (x) < 1.2e-38 ? StageNoise::nearZero (noiseSeed) : x;
    }

    /** The slope term: slopeDrive times the sine of the sample-to-sample step, carrying the
        step's sign. */
    double slopeTerm (double slope, double step, double x) noexcept
    {
        const double sine = FastSine::sin (std::min (std::abs (step), pi));
        return slope * (step > 0.0 ? sine : -sine) * x * 1.557079633;
    }

    /** The per-block shape of the bend. */
    struct BendSettings
    {
        double passes;  // counted down by 1 while above 0; the last, partial pass scales J
        double trim, wet;
        bool withSlope; // slopeDrive is not 0: the slope terms and the general sine are needed
    };

    /** The bend of one chunk of one channel, in place on x (the dry input stays in dry). One
        pass bends the positive half-wave by J - u and the negative one by J + u. Samples do not
        depend on each other here, so with the slope term at zero (its sines are then known to
        stay within [0, pi/2]) the compiler vectorises the whole chunk. */
    template <bool withSlope>
    forcedinline void bendChunk (double* x, const double* dry, const double* h, const double* warmthValue,
                    int count, const BendSettings& settings) noexcept
    {
        auto sine = [] (double v) { return withSlope ? FastSine::sin (v) : FastSine::sinUpToHalfPi (v); };

        for (double pass = settings.passes; pass > 0.0; pass -= 1.0)
        {
            for (int i = 0; i < count; ++i)
            {
                const double wv = warmthValue[i];
                const double u = wv / 100.0 / 1.5707963267948966;
                const double bias = 1.0 - wv / 100.0;
                const double j = pass > 1.0 ? 1.557079633 : (bias * 0.557079633 + 1.0) * pass;
                const double hi = withSlope ? h[i] : 0.0;

                const double v = x[i];
                const double m = sine (std::min (std::abs (v) + hi, FastSine::halfPi));
                const double n = sine (std::min (m * j + hi, FastSine::halfPi));

                const bool positive = v > 0.0;
                const double d = positive ? j - u : j + u;
                const double bent = (d + hi) * n;
                x[i] = v * (1.0 - d + hi) + (positive ? bent : -bent);
            }
        }

        if (settings.trim != 1.0)
            for (int i = 0; i < count; ++i)
                x[i] *= settings.trim;

        if (settings.wet != 1.0)
            for (int i = 0; i < count; ++i)
                x[i] = dry[i] * (1.0 - settings.wet) + x[i] * settings.wet;
    }

    COPPERHAZE_VECTOR_CLONES
    void bendChunkWithoutSlope (double* x, const double* dry, const double* warmthValue, int count,
                                const BendSettings& settings) noexcept
    {
        bendChunk<false> (x, dry, nullptr, warmthValue, count, settings);
    }
}

void WarmthStageState::prepare() noexcept
{
    prevL = prevR = 0.0;
    ditherL = ditherR = 0.0;
}

void processWarmthStage (WarmthStageState& state, cmn::PluginProcessor::SmoothedFloat& warmth,
                         const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    const double b = state.depth * 2.0;
    const double slope = state.slopeDrive * pi;
    const BendSettings settings { b > 1.0 ? b * b : b, state.trim, state.wet, slope != 0.0 };

    // A one-channel buffer: the left input also feeds the right path, whose result is dropped.
    const float* inL = inputs[0];
    const float* inR = inputs[1] != nullptr ? inputs[1] : inputs[0];

    double warmthValue[chunkSize];
    double xL[chunkSize], xR[chunkSize], dryL[chunkSize], dryR[chunkSize], hL[chunkSize], hR[chunkSize];

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);

        // Inputs, the smoothed Warmth and the slope terms, in sample order.
        for (int i = 0; i < count; ++i)
        {
            warmthValue[i] = limitToPercent (warmth.getNextValue());
            xL[i] = dryL[i] = readInput (inL, start + i, StageNoise::warmthSeedLeft);
            xR[i] = dryR[i] = readInput (inR, start + i, StageNoise::warmthSeedRight);

            const double stepL = xL[i] - state.prevL;
            state.prevL = xL[i];
            const double stepR = xR[i] - state.prevR;
            state.prevR = xR[i];

            // Exactly zero without slope drive, where the slope sines are not needed.
            hL[i] = settings.withSlope ? slopeTerm (slope, stepL, xL[i]) : 0.0;
            hR[i] = settings.withSlope ? slopeTerm (slope, stepR, xR[i]) : 0.0;
        }

        if (settings.withSlope)
        {
            bendChunk<true> (xL, dryL, hL, warmthValue, count, settings);
            bendChunk<true> (xR, dryR, hR, warmthValue, count, settings);
        }
        else
        {
            bendChunkWithoutSlope (xL, dryL, warmthValue, count, settings);
            bendChunkWithoutSlope (xR, dryR, warmthValue, count, settings);
        }

        // The dither draws its random numbers left, right, sample after sample.
        for (int i = 0; i < count; ++i)
        {
            const double yL = StageNoise::ditherA (xL[i], state.ditherL);
            const double yR = StageNoise::ditherA (xR[i], state.ditherR);

            outputs[0][start + i] = (float) yL;

            if (outputs[1] != nullptr)
                outputs[1][start + i] = (float) yR;
        }
    }
}
