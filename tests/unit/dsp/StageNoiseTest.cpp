/*
 * Checks the noise, dither and sine helpers against plain reference versions or the standard
 * library, mostly bit for bit. In the noise and dither tests, product and reference each start
 * from the same state, draw side by side, and must agree both in the values and in the state they
 * leave behind. Functions that handle a whole run at once must equal the same number of single
 * steps. The product's CrtRandom generator is shared by all callers, so tests that draw from it
 * seed it first.
 */
#include <gtest/gtest.h>

#include "plugin/FastSine.h"
#include "plugin/StageNoise.h"
#include "tests/common/CopperhazeReference.h"

#include <cstring>
#include <limits>
#include <random>

namespace ref = copperhaze::test::reference;

TEST (StageNoise, NearZeroNoiseFollowsTheWrappedSequenceThroughTheSeedsTurn)
{
    // The seed climbs to 1700021 and starts again at 1; two full turns cover every product
    // that overflows 32 bits.
    std::atomic<int32_t> seed { 0 };
    int32_t expectedSeed = 0;
    int nonZero = 0;

    // That is 3,400,052 steps. The checks inside are ASSERTs, so the first mismatch ends the test
    // instead of printing a line for each later step.
    for (int step = 0; step < 2 * 1700021 + 10; ++step)
    {
        const double value = StageNoise::nearZero (seed);
        const double expected = ref::nearZeroNoise (expectedSeed);

        ASSERT_EQ (value, expected) << "step " << step;
        ASSERT_EQ (seed.load(), expectedSeed) << "step " << step;
        ASSERT_LT (value, 17e-16);
        nonZero += value != 0.0 ? 1 : 0;
    }

    // Single zeros are allowed, but about half of the draws must be non-zero. Without this, two
    // sides that both returned nothing but zeros would pass.
    EXPECT_GT (nonZero, 1700021);
}

TEST (StageNoise, NoiseForARunOfSilentSamplesEqualsOneDrawPerSample)
{
    // Computed, unless an earlier test prepared a processor, and then looked up in the table.
    for (const bool tablePrepared : { false, true })
    {
        // The pass without the table has to come first, because nothing here takes the table away
        // again once it is prepared.
        if (tablePrepared)
            StageNoise::prepareTable();

        // Runs of every length a chunk can hold, from seeds at and around the sequence's turn and
        // from seeds the sequence itself never holds (negative, beyond the turn, the int extremes).
        for (const int32_t start : { 0, 1, 5, 1699990, 1700020, 1700021, 1700022, -1, -5, -1700020, -1700021,
                                     std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max() })
        {
            for (const int count : { 1, 2, 3, 7, 8, 9, 31, 63, 64 })
            {
                std::atomic<int32_t> seed { start };
                int32_t expectedSeed = start;
                double values[64];
                StageNoise::fillNearZero (seed, values, count);

                for (int i = 0; i < count; ++i)
                    ASSERT_EQ (values[i], ref::nearZeroNoise (expectedSeed)) << "start " << start << ", sample " << i << " of " << count;

                ASSERT_EQ (seed.load(), expectedSeed) << "start " << start << ", count " << count;
            }
        }

        // Two full turns in runs of uneven length: every product that overflows 32 bits and every
        // remainder that lands on a multiple.
        std::atomic<int32_t> seed { 0 };
        int32_t expectedSeed = 0;
        double values[64];

        // Run lengths go 1, 2, ... 64 and back to 1 (64 % 64 + 1), never more than the buffer
        // holds. The step adds the old run to drawn before it picks the next length, so drawn + i
        // is the true position in the sequence.
        for (int drawn = 0, run = 1; drawn < 2 * 1700021 + 100; drawn += run, run = run % 64 + 1)
        {
            StageNoise::fillNearZero (seed, values, run);

            for (int i = 0; i < run; ++i)
                ASSERT_EQ (values[i], ref::nearZeroNoise (expectedSeed)) << "value " << drawn + i;
        }

        EXPECT_EQ (seed.load(), expectedSeed);
    }
}

TEST (StageNoise, FloatExponentAgreesWithFrexpForEveryKindOfFloat)
{
    std::mt19937 generator (7);
    std::vector<float> values { 0.0f, -0.0f, 1.0f, 0.5f, 0.75f, -2.0f, 1.0e-45f, 1.1754942e-38f, 1.17549435e-38f,
                                3.4028235e38f, 1.0e-20f, -1.0e-40f };

    for (int i = 0; i < 100000; ++i)
    {
        // Random bit patterns instead of random numbers spread the values evenly over all
        // exponents, tiny and huge alike. Infinities and NaNs are dropped below, since frexp gives
        // no defined exponent for them.
        const uint32_t bits = generator();
        float value;
        std::memcpy (&value, &bits, sizeof (value));

        if (std::isfinite (value))
            values.push_back (value);
    }

    for (const float value : values)
    {
        int expected = 0;
        std::frexp (value, &expected);
        ASSERT_EQ (StageNoise::floatExponent (value), expected) << value;
        // For 1.0f frexp gives the exponent 1, so this compares 2^63. The smallest float gives
        // -148 and the largest 128, so the powers run from 2^-86 to 2^190, all exact in a double.
        ASSERT_EQ (StageNoise::powerOfTwo (expected + 62), std::ldexp (1.0, expected + 62)) << value;
    }
}

TEST (StageNoise, DithersAddNoiseScaledToTheSinglePrecisionExponent)
{
    // Values across the whole range, zero included (frexp gives it the exponent 0).
    std::vector<double> values { 0.0, -0.0, 1.0, -1.0, 0.49999, 3.5e-5, -7.25e3, 1e-30, -2e-39, 1e30 };
    std::mt19937 generator (11);
    std::uniform_real_distribution<double> mantissa (-1.0, 1.0);
    std::uniform_int_distribution<int> exponent (-140, 100);

    for (int i = 0; i < 5000; ++i)
        values.push_back (std::ldexp (mantissa (generator), exponent (generator)));

    cmn::CrtRandom::seed (1);
    ref::Random random;
    double previous = 0.0, expectedPrevious = 0.0;
    // This is 2^32 - 41, the seed the left channel of extra heat gets when the generator starts
    // from 1.
    uint32_t seed = 4294967255u, expectedSeed = 4294967255u;

    for (const double y : values)
    {
        // The result may differ by a few units in the last place, but the carried memory and seed
        // must be identical, so no difference can build up from value to value.
        ASSERT_DOUBLE_EQ (StageNoise::ditherA (y, previous), ref::ditherA (y, expectedPrevious, random)) << y;
        ASSERT_EQ (previous, expectedPrevious);
        ASSERT_DOUBLE_EQ (StageNoise::ditherB (y, seed), ref::ditherB (y, expectedSeed)) << y;
        ASSERT_EQ (seed, expectedSeed);
    }
}

TEST (StageNoise, ARunOfDrawsEqualsThatManySingleDraws)
{
    // Every run length, from the first seed, from states whose products wrap, and one after
    // another, so that each run starts where the one before left the generator.
    for (const uint32_t start : { 1u, 0u, 12345u, 0x7fffffffu, 0xfffffffeu, 0xffffffffu })
    {
        // A run of 0 counts too: it must leave the generator untouched, so that the following
        // next() gives the first draw.
        for (int count = 0; count <= cmn::CrtRandom::maxRun; ++count)
        {
            int values[cmn::CrtRandom::maxRun];
            cmn::CrtRandom::seed (start);
            cmn::CrtRandom::nextRun (values, count);
            const auto next = cmn::CrtRandom::next();

            uint32_t state = start;
            const auto draw = [&state] {
                // The state wraps at 32 bits and bits 16 to 30 form the value. From state 1 it
                // becomes 2745024, and shifting that by 16 gives 41.
                state = state * 214013u + 2531011u;
                return (int) ((state >> 16) & 0x7fffu);
            };

            for (int i = 0; i < count; ++i)
                ASSERT_EQ (values[i], draw()) << "start " << start << ", value " << i << " of " << count;

            ASSERT_EQ (next, draw()) << "start " << start << ", after " << count;
        }
    }

    cmn::CrtRandom::seed (1);
}

TEST (StageNoise, ChunkDitherEqualsTheDitherOfEachSampleInTurn)
{
    // Normal values, zeros, and the ones whose exponent needs the library (subnormal in single
    // precision, infinite, not a number), in runs of every length a chunk can hold.
    std::vector<double> values;
    std::mt19937 generator (5);
    std::uniform_real_distribution<double> mantissa (-1.0, 1.0);
    std::uniform_int_distribution<int> exponent (-160, 20);

    for (int i = 0; i < 4000; ++i)
        values.push_back (i % 9 == 0 ? 0.0 : std::ldexp (mantissa (generator), exponent (generator)));

    values[1000] = std::numeric_limits<double>::infinity();
    values[2000] = std::numeric_limits<double>::quiet_NaN();
    values[3000] = 1e-40;

    double previousL = 0.25, previousR = -0.5, expectedL = 0.25, expectedR = -0.5;
    cmn::CrtRandom::seed (77);
    ref::Random random;
    random.state = 77;

    // Each round takes run values for the left channel and the next run for the right. It stops
    // when a full pair no longer fits.
    for (size_t start = 0, run = 1; start + 2 * run <= values.size(); start += 2 * run, run = run % 64 + 1)
    {
        const double* yL = values.data() + start;
        const double* yR = yL + run;
        int draws[2 * 64];
        cmn::CrtRandom::nextRun (draws, 2 * (int) run);

        double outL[64], outR[64];
        // Draws alternate between the channels, as the reference loop below takes them: with a run
        // of 3, left uses draws 0, 2 and 4, right uses 1, 3 and 5.
        StageNoise::ditherARun (yL, draws, previousL, outL, (int) run);
        StageNoise::ditherARun (yR, draws + 1, previousR, outR, (int) run);

        for (size_t i = 0; i < run; ++i)
        {
            const auto l = ref::ditherA (yL[i], expectedL, random);
            const auto r = ref::ditherA (yR[i], expectedR, random);
            // Comparing bytes also tells -0.0 from 0.0, which == would not. NaNs may differ in
            // their bits, so there it is enough that both sides are NaN.
            ASSERT_TRUE (std::memcmp (&outL[i], &l, sizeof (l)) == 0 || (std::isnan (l) && std::isnan (outL[i]))) << yL[i];
            ASSERT_TRUE (std::memcmp (&outR[i], &r, sizeof (r)) == 0 || (std::isnan (r) && std::isnan (outR[i]))) << yR[i];
        }

        // NaN never equals itself, so this also fails if the NaN input gets into the carried
        // memory.
        ASSERT_EQ (previousL, expectedL);
        ASSERT_EQ (previousR, expectedR);
    }

    cmn::CrtRandom::seed (1);
}

TEST (StageNoise, XorshiftIsTheThirteenSeventeenFiveGenerator)
{
    // The start must not be zero, because shifts and XORs of zero stay zero. From 1 the first step
    // gives 270369.
    uint32_t product = 1, expected = 1;

    for (int i = 0; i < 1000; ++i)
    {
        product = StageNoise::nextXorshift (product);
        expected ^= expected << 13;
        expected ^= expected >> 17;
        expected ^= expected << 5;
        ASSERT_EQ (product, expected);
    }
}

TEST (FastSine, StaysWithinTwoTenTrillionthsOfTheLibrarySineUpToTheShaperClamp)
{
    double worst = 0.0;

    for (int i = 0; i <= 2000000; ++i)
    {
        const double x = 1.57079633 * i / 2000000.0;
        const double exact = std::sin (x);
        const double error = std::abs (FastSine::sinUpToHalfPi (x) - exact);
        // The error is relative to the exact sine, except at x = 0, where that would divide by
        // zero.
        worst = std::max (worst, x > 0.0 ? error / exact : error);
    }

    EXPECT_LT (worst, 2e-13);
    EXPECT_EQ (FastSine::sinUpToHalfPi (0.0), 0.0);
    // Far below the smallest non-zero grid point (about 7.9e-7), the result must not exceed x by
    // more than rounding.
    EXPECT_LT (FastSine::sinUpToHalfPi (1e-300), 1.0000001e-300);
}

TEST (FastSine, GeneralFormFallsBackOutsideTheFittedRange)
{
    // All five points lie beyond pi/2 in magnitude, while the -1.2 below lies inside and gets the
    // looser tolerance of the fitted form.
    for (const double x : { -3.0, -1.6, 1.6, 3.14159, 10.0 })
        EXPECT_DOUBLE_EQ (FastSine::sin (x), std::sin (x)) << x;

    EXPECT_NEAR (FastSine::sin (-1.2), std::sin (-1.2), 1e-13);
}
