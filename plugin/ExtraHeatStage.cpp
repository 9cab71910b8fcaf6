#include "plugin/ExtraHeatStage.h"
#include "plugin/FastSine.h"
#include "plugin/StageBlock.h"
#include "platform/CpuDispatch.h"

namespace
{
using Channel = ExtraHeatStageState::Channel;

/** The shaper runs over a whole chunk at once: its inputs do not depend on its earlier
    results, so the many sines become one long vectorisable loop instead of a chain the
    processor has to wait on, sample after sample. */
constexpr int chunkSize = StageBlock::chunkSize;

constexpr double shaperClamp = 1.57079633;
constexpr double leak = 0.915965594177219;

/** Below this magnitude an input sample counts as silence and is replaced by the
    channel's seed, scaled down. */
constexpr double silenceThreshold = 1.18e-23;

/** The per-block settings of the sine shaper. */
struct Shaper
{
    int extraPasses = 0;        // full sine passes before the blend, ceil(k) - 1 for k > 1
    bool sineBlend = true;      // the blend takes a sine for k > 0, else 1 - cosine
    double frac = 0.0;          // share of the sine (or 1 - cosine) in the blend
    double unshapedShare = 1.0; // share of the value itself, 1 - frac

    explicit Shaper (double amount) noexcept
    {
        const double e = amount * 5.0 - 1.0;
        const double k = e * std::abs (e);

        for (double remaining = k; remaining > 1.0; remaining -= 1.0)
            ++extraPasses;

        sineBlend = k > 0.0;

        frac = std::abs (e);
        while (frac > 1.0)
            frac -= 1.0;

        unshapedShare = 1.0 - frac;
    }
};

/** Shapes every value in place: the extra passes, then the blend of the value with the
    sine (or 1 - cosine) of its last pass. */
PLATFORM_VECTOR_CLONES
void shapeValues (double* values, int count, int extraPasses, bool sineBlend, double t, double frac) noexcept
{
    for (int pass = 0; pass < extraPasses; ++pass)
    {
        for (int i = 0; i < count; ++i)
        {
            const double v = values[i];
            const double s = FastSine::sinUpToHalfPi (std::min (std::abs (v) * shaperClamp, shaperClamp));
            values[i] = v > 0.0 ? s : -s;
        }
    }

    if (sineBlend)
    {
        for (int i = 0; i < count; ++i)
        {
            const double v = values[i];
            const double q = FastSine::sinUpToHalfPi (std::min (std::abs (v) * shaperClamp, shaperClamp));
            values[i] = v > 0.0 ? t * v + frac * q : t * v - frac * q;
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            const double v = values[i];
            const double q = 1.0 - std::cos (std::min (std::abs (v) * shaperClamp, shaperClamp));
            values[i] = v > 0.0 ? t * v + frac * q : t * v - frac * q;
        }
    }
}

/** What the steps before and after the shaper hand each other, per channel. */
struct ChunkBuffers
{
    double input[chunkSize];        // the sample, or the seed noise standing in for silence
    double fourTap[chunkSize];      // the four-tap sum F
    uint32_t ditherSeed[chunkSize]; // the seed after this sample's update
};

/** Input side of one sample: silence substitute, four-tap sum and the two one-poles.
    Returns the shaper inputs H (four-tap path) and U (input path). */
inline void prepareSample (Channel& m, ChunkBuffers& b, int i, double x, double h,
                           double& shapeH, double& shapeU) noexcept
{
    if (std::abs (x) < silenceThreshold)
        x = (double) m.seed * 1.18e-17;

    m.seed = StageNoise::nextXorshift (m.seed);
    b.ditherSeed[i] = m.seed;

    const double f = ((m.tap1 - m.tap2) * 0.041421356237309505 + (m.tap3 + x)) * 0.5;
    m.tap1 = m.tap2;
    m.tap2 = m.tap3;
    m.tap3 = x;

    m.lowShape = (1.0 - h) * m.lowShape + f * h;
    m.lowIn = (1.0 - h) * m.lowIn + x * h;

    b.input[i] = x;
    b.fourTap[i] = f;
    shapeH = f - m.lowShape;
    shapeU = x - m.lowIn;
}

/** The integrator pair of one sample, the output side's only chain from sample to sample:
    stores the two leaked integrator outputs the mix takes. */
inline void integrateSample (Channel& m, const ChunkBuffers& b, int i, double shapedH, double shapedU,
                             double* ac, double* at) noexcept
{
    const double p = shapedH - b.fourTap[i];
    m.accA = m.accA * leak - p;
    m.accB = m.accB * leak + p;
    at[i] = m.accB * leak;

    const double q = shapedU - b.input[i];
    m.accA = m.accA * leak + q;
    m.lastSum = m.accA;
    m.accB = m.accB * leak - q;
    ac[i] = m.accA * leak;
}

/** The rest of the output side over a chunk of one channel: mix, dither B and gain. Samples
    depend on each other only through the integrator outputs already stored, so the loop
    vectorises; out may be null (the dropped right path of a one-channel buffer). */
PLATFORM_VECTOR_CLONES
void finishChunk (Channel& m, const ChunkBuffers& b, const double* ac, const double* at, double outGain,
                  float* out, int count) noexcept
{
    constexpr double trim = ExtraHeatStageState::outputTrim;
    constexpr double wet = ExtraHeatStageState::wet;

    // Half the integrator output of the sample before.
    double half[chunkSize];
    half[0] = m.half;

    for (int i = 1; i < count; ++i)
        half[i] = ac[i - 1] * 0.5;

    m.half = ac[count - 1] * 0.5;

    double sum[chunkSize], y[chunkSize];
    int special = 0;

    for (int i = 0; i < count; ++i)
    {
        const double x = b.input[i];

        // With the fixed trim and wet share this is the processed signal alone.
        sum[i] = ((ac[i] + at[i] + half[i]) / 1.187 + x) * trim * wet + (1.0 - wet) * x;

        const auto exponent = StageNoise::plainFloatExponent ((float) sum[i], special);
        y[i] = StageNoise::addDitherB (sum[i], b.ditherSeed[i], exponent);
    }

    // Subnormal, infinite or NaN sums: their exponents come from the library.
    if (special != 0)
        for (int i = 0; i < count; ++i)
            y[i] = StageNoise::addDitherB (sum[i], b.ditherSeed[i]);

    if (out != nullptr)
        for (int i = 0; i < count; ++i)
            out[i] = (float) (outGain * y[i]);
}
}

void ExtraHeatStageState::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;

    for (auto* channel : { &left, &right })
    {
        const auto seed = channel->seed;
        *channel = {};
        channel->seed = seed;
    }

    // Only the construction seeds are this low, so only the first preparation re-seeds.
    while (left.seed < 16386)
        left.seed = 0u - (uint32_t) cmn::CrtRandom::next();

    while (right.seed < 16386)
        right.seed = 0u - (uint32_t) cmn::CrtRandom::next();
}

void processExtraHeatStage (ExtraHeatStageState& state, cmn::SmoothedFloat& extraHeat,
                            const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    const float p = StageBlock::limitToUnit (extraHeat.getTargetValue() / 100.0f);
    state.amount.store (p * 0.6f + 0.2f);
    const float amount = state.amount.load();

    const float gainDb = (1.0f - p) * 12.0f - 12.0f;
    const double outGain = gainDb <= -100.0f ? 0.0 : (double) std::pow (10.0f, gainDb * 0.05f);

    const Shaper shaper ((double) amount);

    const double highPass = ExtraHeatStageState::highPassAmount;
    const double h = highPass * highPass * highPass / (state.sampleRate * (1.0 / 44100.0));

    const StageBlock::Channels io (inputs, outputs);
    auto& left = state.left;
    auto& right = state.right;

    ChunkBuffers bufferL, bufferR;

    // H left, U left, H right, U right: one array, so one shaper call covers the whole chunk.
    double shaped[4 * chunkSize];
    double* hL = shaped;
    double* uL = shaped + chunkSize;
    double* hR = shaped + 2 * chunkSize;
    double* uR = shaped + 3 * chunkSize;

    StageBlock::forEachChunk (numSamples, [&] (int start, int count) {
        // Both channels in one loop, so that their independent chains overlap. Both inputs
        // are read before anything is written: in and out may be the same channels.
        for (int i = 0; i < count; ++i)
        {
            prepareSample (left, bufferL, i, io.inL[start + i], h, hL[i], uL[i]);
            prepareSample (right, bufferR, i, io.inR[start + i], h, hR[i], uR[i]);
        }

        if (count == chunkSize)
        {
            shapeValues (shaped, 4 * chunkSize, shaper.extraPasses, shaper.sineBlend, shaper.unshapedShare, shaper.frac);
        }
        else
        {
            for (auto* part : { hL, uL, hR, uR })
                shapeValues (part, count, shaper.extraPasses, shaper.sineBlend, shaper.unshapedShare, shaper.frac);
        }

        double acL[chunkSize], atL[chunkSize], acR[chunkSize], atR[chunkSize];

        for (int i = 0; i < count; ++i)
        {
            integrateSample (left, bufferL, i, hL[i], uL[i], acL, atL);
            integrateSample (right, bufferR, i, hR[i], uR[i], acR, atR);
        }

        finishChunk (left, bufferL, acL, atL, outGain, io.outL + start, count);
        finishChunk (right, bufferR, acR, atR, outGain, io.outR != nullptr ? io.outR + start : nullptr, count);
    });
}
