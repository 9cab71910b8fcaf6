/*
 * Computes the effect one sample at a time. Effect::process keeps a copy of the input, runs drive
 * and then extraHeat in place over the block, runs warmth over the copy, and adds both under the
 * level gain. The stages are free functions that keep their memories in a state struct per stage;
 * drive and warmth also share Context, whose single random generator feeds their dither, so the
 * order of draws is part of the result. Effect::prepare comes before process, because it sets the
 * sample rate and gives the extra-heat channels usable seeds.
 */
#pragma once

// A plain, slow reference of the Copperhaze effect written straight from its formulas: scalar
// double code, the library's sin and cos, no shortcuts. The tests run the product and this side
// by side. It carries its own copy of the random generator (the classic C runtime sequence) and
// of the noise seeds, so that a test can start both sides from the same values and the dither
// matches sample for sample.

#include "tests/common/FrameGainLaw.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace copperhaze::test::reference
{

/** The C runtime's linear congruential generator: integers 0..32767, seeded with 1. */
struct Random
{
    uint32_t state = 1;

    int next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. From state 1 the
        // first step gives 214013 + 2531011 = 2745024, whose upper half, 41, is the first number
        // returned.
        state = state * 214013u + 2531011u;
        return (int) ((state >> 16) & 0x7fffu);
    }
};

/** The process-wide near-zero noise seeds of the drive and warmth stages. */
struct NoiseSeeds
{
    // Each seed is the one last used, so 0 makes the first draw work on seed 1.
    int32_t driveLeft = 0, driveRight = 0, warmthLeft = 0, warmthRight = 0;
};

/** Everything the stages share: the random generator of the processing thread and the seeds. */
struct Context
{
    Random random;
    NoiseSeeds seeds;
};

/** The low 32 bits of v, read as a signed number. */
inline int64_t wrapTo32 (int64_t v)
{
    // The conversion to unsigned reduces modulo 2^32, for negative numbers too. 3000000000 has its
    // top bit set and becomes 3000000000 - 4294967296 = -1294967296.
    const auto low = (uint32_t) (uint64_t) v;
    return low >= 0x80000000u ? (int64_t) low - 4294967296LL : (int64_t) low;
}

inline double nearZeroNoise (int32_t& seed)
{
    // The seed runs through 1 ... 1700021 and then returns to 1. Wrapped squares can leave
    // negative remainders, but the last square is at most 172 * 172 and cannot wrap, so the result
    // is a whole number 0 ... 16 times 1e-16. Seed 5 goes 25, 625, 973, 73, 8 and yields 8e-16.
    int64_t s = (int64_t) seed % 1700021 + 1;
    seed = (int32_t) s;
    int64_t x = wrapTo32 (s * s) % 170003;
    x = wrapTo32 (x * x) % 17011;
    x = wrapTo32 (x * x) % 1709;
    x = wrapTo32 (x * x) % 173;
    x = wrapTo32 (x * x) % 17;
    return (double) x * 1e-8 * 1e-8;
}

inline double ditherA (double y, double& previous, Random& random)
{
    // The exponent is that of the value as a float, because the noise has to match the rounding
    // step there. With 2^62 and the divisor, the largest draw, 32767, gives about 2^(e - 24), one
    // unit in the last place of such a float; zero has e = 0.
    int e = 0;
    std::frexp ((float) y, &e);
    const double n = random.next() / 2.5352238292040035e30 * std::pow (2.0, e + 62);
    // Subtracting the noise added last time makes the additions cancel over a run: their sum is
    // just the newest noise minus the one the run started with. That is why previous keeps the
    // noise and not the output.
    y = y + n - previous;
    previous = n;
    return y;
}

inline double ditherB (double y, uint32_t& s)
{
    // The state must not be 0, which these shifts would leave at 0 for good; from any other value
    // they never reach it.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    int e = 0;
    std::frexp ((float) y, &e);
    // Subtracting 2147483647 centres the 32-bit state on zero, so this noise takes both signs and
    // stays within about 5.5e-8 * 2^e.
    return y + std::pow (2.0, e + 62) * (((double) s - 2147483647.0) * 5.5e-36);
}

using NextValue = std::function<float()>;

//==============================================================================
struct DriveState
{
    double ditherL = 0, ditherR = 0;
    // Each channel has two low-pass memories that take turns, so each one sees every second
    // sample. useFirst carries the turn from one block to the next.
    double lowL1 = 0, lowL2 = 0, lowR1 = 0, lowR2 = 0;
    bool useFirst = true;
    double sampleRate = 44100.0, highPassAmount = 0.0, wet = 1.0;
};

/** inR null: a one-channel buffer (the left input stands in, no right output). */
inline void drive (DriveState& st, Context& ctx, const NextValue& next,
                   const float* inL, const float* inR, float* outL, float* outR, int n)
{
    // An amount of 0 gives a = 0, so the memories stay at zero and nothing is taken off the input.
    // 0.5 gives 0.125 at 44100 Hz and half of that at 88200 Hz.
    const double a = std::pow (st.highPassAmount, 3.0) / (st.sampleRate * (1.0 / 44100.0));
    const double dry = 1.0 - st.wet;

    for (int i = 0; i < n; ++i)
    {
        const float f = next() / 100.0f;
        // l sets how many cubic passes follow. A parameter of 50 gives l = 1, which is one full
        // pass and a remainder of 0.4; 100 gives l = 4, which is six full passes and again about
        // 0.4.
        double l = std::pow (2.0 * f, 2.0);
        // This is worked out in single precision and only then widened; double arithmetic would
        // change the low digits. The gain falls from 1.15 at 0 to about 0.07 at 100.
        const float wSingle = 1.15f - f * 1.07999992f;
        const double w = wSingle;

        double xL = inL[i];
        // In a one-channel buffer the right path still runs in full, so its seed, filters and
        // dither advance as they would with two channels.
        double xR = inR != nullptr ? inR[i] : inL[i];
        if (std::fabs (xL) < 1.2e-38)
            xL = nearZeroNoise (ctx.seeds.driveLeft);
        if (std::fabs (xR) < 1.2e-38)
            xR = nearZeroNoise (ctx.seeds.driveRight);

        double lowL, lowR;
        if (st.useFirst)
        {
            st.lowL1 = (1 - a) * st.lowL1 + a * xL;
            lowL = st.lowL1;
            st.lowR1 = (1 - a) * st.lowR1 + a * xR;
            lowR = st.lowR1;
        }
        else
        {
            st.lowL2 = (1 - a) * st.lowL2 + a * xL;
            lowL = st.lowL2;
            st.lowR2 = (1 - a) * st.lowR2 + a * xR;
            lowR = st.lowR2;
        }
        st.useFirst = ! st.useFirst;

        double A = std::fmin (1.0, std::fmax (-1.0, xL - lowL));
        double B = std::fmin (1.0, std::fmax (-1.0, xR - lowR));

        while (l > 0.6)
        {
            l = l - 0.6;
            // The cubic A - 0.36 * A^3 is made up by the gain 1.6: a full-scale 1 becomes 0.64 *
            // 1.6 = 1.024. The clamp above keeps the first pass in the range where the cubic does
            // not fold over.
            A = (A - (std::fabs (A) * 0.6) * A * (std::fabs (A) * 0.6)) * 1.6;
            B = (B - (std::fabs (B) * 0.6) * B * (std::fabs (B) * 0.6)) * 1.6;
        }

        double yL = (A - (std::fabs (A) * l) * A * (std::fabs (A) * l)) * (l + 1) * w;
        double yR = (B - (std::fabs (B) * l) * B * (std::fabs (B) * l)) * (l + 1) * w;

        if (st.wet < 1)
        {
            yL = xL * dry + yL * st.wet;
            yR = xR * dry + yR * st.wet;
        }

        // Left draws before right, and right draws even when it is not written, so each sample
        // takes two numbers from the generator.
        yL = ditherA (yL, st.ditherL, ctx.random);
        yR = ditherA (yR, st.ditherR, ctx.random);

        outL[i] = (float) yL;
        if (outR != nullptr)
            outR[i] = (float) yR;
    }
}

//==============================================================================
struct ExtraHeatChannel
{
    uint32_t seed = 1;
    double tap1 = 0, tap2 = 0, tap3 = 0, accA = 0, accB = 0, lastSum = 0, half = 0, lowIn = 0, lowShape = 0;
};

struct ExtraHeatState
{
    ExtraHeatChannel left, right;
    float highPassAmount = 0.0f, outputTrim = 1.0f, wet = 1.0f;
    double sampleRate = 44100.0;
};

// Blends v with a sine curve: t is the straight share, frac the curved one. Arguments are capped
// at a quarter turn, so anything beyond full scale stays at the top of the curve. For k above 1,
// whole sine passes come first: k = 2.25 runs the loop for 2.25 and 1.25, twice.
inline double extraHeatShape (double v, double k, double frac, double t)
{
    const double c = 1.57079633;

    if (k > 1)
        for (double K = k; K > 1; K -= 1)
            v = (v > 0 ? 1.0 : -1.0) * std::sin (std::fmin (std::fabs (v) * c, c));

    const double q = k > 0 ? std::sin (std::fmin (std::fabs (v) * c, c))
                           : 1 - std::cos (std::fmin (std::fabs (v) * c, c));

    return v > 0 ? t * v + frac * q : t * v - frac * q;
}

/** The parameter is read once, as its target. */
inline void extraHeat (ExtraHeatState& st, float target,
                       const float* inL, const float* inR, float* outL, float* outR, int n)
{
    const float p = target / 100.0f;
    const float amount = p * 0.6f + 0.2f;
    const float gainDb = (1.0f - p) * 12.0f - 12.0f;
    const float outGain = gainDb <= -100.0f ? 0.0f : std::pow (10.0f, gainDb * 0.05f);

    // A target of 50 gives amount 0.5, E = 1.5, k = 2.25 and, after one subtraction, frac = 0.5.
    // The loop stops at exactly 1, so a whole E of 2 means fully curved, not straight.
    const double E = (double) amount * 5 - 1;
    const double k = E * std::fabs (E);
    double frac = std::fabs (E);
    while (frac > 1)
        frac -= 1;
    const double t = 1 - frac;
    const double h = std::pow ((double) st.highPassAmount, 3.0) / (st.sampleRate * (1.0 / 44100.0));
    const double K = 0.915965594177219;

    for (int i = 0; i < n; ++i)
    {
        // Both inputs are read first: the output may be the input channel.
        const double inputs[2] = { inL[i], inR != nullptr ? inR[i] : inL[i] };

        for (int channel = 0; channel < 2; ++channel)
        {
            auto& c = channel == 0 ? st.left : st.right;

            double x = inputs[channel];
            // The substitute uses the seed left by the previous sample's ditherB, so silence
            // becomes a changing small positive signal.
            if (std::fabs (x) < 1.18e-23)
                x = (double) c.seed * 1.18e-17;

            // F estimates the signal halfway between the previous input, tap3, and x, with a small
            // correction from the two older ones. It has to be read before the taps move on; a
            // constant input gives F equal to that input.
            const double F = ((c.tap1 - c.tap2) * 0.041421356237309505 + (c.tap3 + x)) * 0.5;
            c.tap1 = c.tap2;
            c.tap2 = c.tap3;
            c.tap3 = x;

            c.lowShape = (1 - h) * c.lowShape + F * h;
            const double H = F - c.lowShape;
            // P is the whole change made at the halfway point. F is subtracted and not H, so the
            // low part removed by the filter counts as change too.
            const double P = extraHeatShape (H, k, frac, t) - F;

            // Each sample makes two half-steps, P then Q, and each shrinks the sums by K. Both
            // sums start at zero and take equal steps of opposite sign, so accB stays the negative
            // of accA; at reads it after the first half-step and ac reads accA after the second.
            c.accA = c.accA * K - P;
            c.accB = c.accB * K + P;
            const double at = c.accB * K;

            c.lowIn = (1 - h) * c.lowIn + x * h;
            const double U = x - c.lowIn;
            const double Q = extraHeatShape (U, k, frac, t) - x;

            c.accA = c.accA * K + Q;
            c.lastSum = c.accA;
            c.accB = c.accB * K - Q;
            const double ac = c.accA * K;

            // half still holds half of the previous sample's ac here, so it must be replaced only
            // after this line.
            double y = ((ac + at + c.half) / 1.187 + x) * st.outputTrim * st.wet + (1 - st.wet) * x;
            c.half = ac * 0.5;

            // The dither is sized before outGain is applied, so the gain scales the noise along
            // with the signal.
            y = ditherB (y, c.seed);

            float* out = channel == 0 ? outL : outR;
            if (out != nullptr)
                out[i] = (float) (outGain * y);
        }
    }
}

/** Seeds below 16386 (only the construction value 1) become 2^32 - r for a random r > 0. */
inline void seedExtraHeat (ExtraHeatState& st, Random& random)
{
    // A draw of 0 would give seed 0, so the loop draws again. A first draw of 41 gives 4294967255.
    // Channels already seeded draw nothing, which leaves the generator where it was.
    for (auto* c : { &st.left, &st.right })
        while (c->seed < 16386)
            c->seed = (uint32_t) - (int64_t) random.next();
}

//==============================================================================
struct WarmthState
{
    double prevL = 0, prevR = 0, ditherL = 0, ditherR = 0;
    double depth = 0.1, slopeDrive = 0.0, trim = 1.0, wet = 0.75;
};

inline void warmth (WarmthState& st, Context& ctx, const NextValue& next,
                    const float* inL, const float* inR, float* outL, float* outR, int n)
{
    const double pi = 3.14159265358979323846;
    const double b = st.depth * 2;
    const double passes = b > 1 ? b * b : b;
    const double s = st.slopeDrive * pi;

    for (int i = 0; i < n; ++i)
    {
        const double wv = next();

        double x[2] = { inL[i], inR != nullptr ? inR[i] : inL[i] };
        if (std::fabs (x[0]) < 1.2e-38)
            x[0] = nearZeroNoise (ctx.seeds.warmthLeft);
        if (std::fabs (x[1]) < 1.2e-38)
            x[1] = nearZeroNoise (ctx.seeds.warmthRight);
        const double dry[2] = { x[0], x[1] };

        // The step is measured after silence has been replaced and before prevL and prevR take the
        // new values.
        const double r[2] = { x[0] - st.prevL, x[1] - st.prevR };
        st.prevL = x[0];
        st.prevR = x[1];

        const double u = wv / 100 / 1.5707963267948966;
        const double B = 1 - wv / 100;

        double H[2];
        for (int c = 0; c < 2; ++c)
        {
            double sine = std::sin (std::fmin (std::fabs (r[c]), pi));
            if (! (r[c] > 0))
                sine = -sine;
            H[c] = s * sine * x[c] * 1.557079633;
        }

        // The loop counts down and the last pass takes what is left as its strength: passes = 0.2
        // runs once with I = 0.2, while a depth of 1 gives 4 passes, three at the full strength
        // and one with I = 1.
        for (double I = passes; I > 0; I = I - 1)
        {
            for (int c = 0; c < 2; ++c)
            {
                // At warmth 0, u is 0 and both half-waves bend alike. At 50, J is about 0.256 and
                // u about 0.318, so dn is about -0.063 and up about 0.574: the positive half grows
                // slightly while the negative one bends strongly.
                const double J = I > 1 ? 1.557079633 : (B * 0.557079633 + 1) * I;
                const double dn = J - u, up = J + u;
                const double m = std::sin (std::fmin (std::fabs (x[c]) + H[c], pi / 2));
                const double N = std::sin (std::fmin (m * J + H[c], pi / 2));

                if (x[c] > 0)
                    x[c] = x[c] * (1 - dn + H[c]) + (dn + H[c]) * N;
                else
                    x[c] = x[c] * (1 - up + H[c]) - (up + H[c]) * N;
            }
        }

        for (int c = 0; c < 2; ++c)
        {
            if (st.trim != 1)
                x[c] *= st.trim;
            if (st.wet != 1)
                x[c] = dry[c] * (1 - st.wet) + x[c] * st.wet;
        }

        x[0] = ditherA (x[0], st.ditherL, ctx.random);
        x[1] = ditherA (x[1], st.ditherR, ctx.random);

        outL[i] = (float) x[0];
        if (outR != nullptr)
            outR[i] = (float) x[1];
    }
}

//==============================================================================
/** The whole effect: drive then extra heat on the signal, warmth on a copy of the input, the
    sum scaled by Level. Parameters are per-sample sources (the smoothed values), except
    ExtraHeat, which is read once per block. */
class Effect
{
public:
    Context context;
    DriveState driveState;
    ExtraHeatState extraHeatState;
    WarmthState warmthState;

    // Each source is called once per sample, with one channel or two; within a block, all drive
    // values are taken first, then all warmth values, then all level values.
    NextValue warmthValue = [] { return 50.0f; };
    NextValue driveValue = [] { return 50.0f; };
    NextValue levelValue = [] { return 50.0f; };
    float extraHeatTarget = 0.0f;

    /** Clears the memories and seeds the extra-heat noise on its first call. */
    void prepare (double sampleRate)
    {
        // Only the settings survive; the memories return to zero. The context is left alone, so
        // the random sequence and the noise seeds run on.
        const auto keepWarmth = warmthState;
        warmthState = {};
        warmthState.depth = keepWarmth.depth;
        warmthState.slopeDrive = keepWarmth.slopeDrive;
        warmthState.trim = keepWarmth.trim;
        warmthState.wet = keepWarmth.wet;

        const auto keepDrive = driveState;
        driveState = {};
        driveState.highPassAmount = keepDrive.highPassAmount;
        driveState.wet = keepDrive.wet;
        driveState.sampleRate = sampleRate;

        for (auto* c : { &extraHeatState.left, &extraHeatState.right })
        {
            // Keeping the seed lets the noise continue and stops seedExtraHeat from drawing again
            // on a later prepare.
            const auto seed = c->seed;
            *c = {};
            c->seed = seed;
        }
        extraHeatState.sampleRate = sampleRate;

        seedExtraHeat (extraHeatState, context.random);
    }

    /** In place, like the plug-in; right null for a one-channel buffer. */
    void process (float* left, float* right, int n)
    {
        // The copy has to be taken first, because drive and extraHeat overwrite left and right.
        std::vector<float> copyL (left, left + n), copyR ((size_t) n);
        if (right != nullptr)
            copyR.assign (right, right + n);

        // Drive takes its 2 * n random numbers for the whole block before warmth takes its own.
        // The block length therefore decides which numbers each stage gets, and a comparison needs
        // the same block lengths on both sides.
        drive (driveState, context, driveValue, left, right, left, right, n);
        extraHeat (extraHeatState, extraHeatTarget, left, right, left, right, n);
        warmth (warmthState, context, warmthValue, copyL.data(), right != nullptr ? copyR.data() : nullptr,
                copyL.data(), right != nullptr ? copyR.data() : nullptr, n);

        for (int i = 0; i < n; ++i)
        {
            const double g = levelValue() / 100.0;
            // The sum is formed in double and rounded once; a level of 50 gives g = 0.5, the mean
            // of the two paths.
            left[i] = (float) (g * ((double) copyL[(size_t) i] + left[i]));
            if (right != nullptr)
                right[i] = (float) (g * ((double) copyR[(size_t) i] + right[i]));
        }
    }
};

//==============================================================================
/** The frame's gain for a gain position p in 0..1 (FrameGainLaw.h). */
inline double gainFromPosition (double p)
{
    return gainOfPosition (p);
}

} // namespace copperhaze::test::reference
