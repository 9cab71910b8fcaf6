#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace copperhaze::test
{

/** A stereo test signal at 48 kHz: two partials per channel, peaks beyond full scale (so the
    drive's clamp works), and exact zeros every 97 samples (so the silence noise works too). */
struct TestSignal
{
    std::vector<float> left, right;

    explicit TestSignal (int numSamples, double amplitude = 1.0)
        : left ((size_t) numSamples), right ((size_t) numSamples)
    {
        const double twoPi = 6.283185307179586;

        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / 48000.0;
            left[(size_t) i] = (float) (amplitude * (1.1 * std::sin (twoPi * 220.0 * t) + 0.25 * std::sin (twoPi * 3170.0 * t)));
            right[(size_t) i] = (float) (amplitude * (0.8 * std::sin (twoPi * 330.0 * t + 0.5) + 0.3 * std::sin (twoPi * 5120.0 * t)));

            if (i % 97 == 0)
                left[(size_t) i] = right[(size_t) i] = 0.0f;
        }
    }

    /** Digital silence in both channels from the given sample on. */
    void silenceFrom (size_t start)
    {
        std::fill (left.begin() + (long) start, left.end(), 0.0f);
        std::fill (right.begin() + (long) start, right.end(), 0.0f);
    }
};

/** The two output channels of a run. */
struct Outputs
{
    std::vector<float> left, right;
};

inline double peakOf (const float* data, size_t n)
{
    double peak = 0.0;
    for (size_t i = 0; i < n; ++i)
        peak = std::max (peak, (double) std::abs (data[i]));
    return peak;
}

/** Every sample within tolerance; on failure names how many differ and the worst one. */
inline testing::AssertionResult blocksMatch (const float* actual, const float* expected, size_t n, double tolerance)
{
    size_t failures = 0, worst = 0;
    double worstError = -1.0;

    for (size_t i = 0; i < n; ++i)
    {
        const double error = std::abs ((double) actual[i] - (double) expected[i]);

        if (! (error <= tolerance))
        {
            ++failures;

            if (! (error <= worstError))
            {
                worstError = error;
                worst = i;
            }
        }
    }

    if (failures == 0)
        return testing::AssertionSuccess();

    std::ostringstream text;
    text.precision (10);
    text << failures << " of " << n << " samples differ by more than " << tolerance << "; worst at " << worst
         << ": " << actual[worst] << " instead of " << expected[worst];
    return testing::AssertionFailure() << text.str();
}

inline testing::AssertionResult blocksMatch (const std::vector<float>& actual, const std::vector<float>& expected,
                                             double tolerance)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "sizes differ: " << actual.size() << " and " << expected.size();

    return blocksMatch (actual.data(), expected.data(), actual.size(), tolerance);
}

/** Once the ringing after a signal has died away (from quietTail on), both channels carry a very
    quiet signal, never silence, that matches relative to its own level. */
inline void expectQuietTailMatches (const Outputs& actual, const Outputs& expected, size_t quietTail)
{
    for (const auto& [a, e] : { std::make_pair (&actual.left, &expected.left), std::make_pair (&actual.right, &expected.right) })
    {
        const size_t n = e->size() - quietTail;
        const double peak = peakOf (e->data() + quietTail, n);
        EXPECT_GT (peak, 0.0);
        EXPECT_LT (peak, 1e-6);
        EXPECT_TRUE (blocksMatch (a->data() + quietTail, e->data() + quietTail, n, 1e-6 * peak));
    }
}

/** The stages' agreement with the reference: 2e-6 of full scale, or of the peak when louder. */
inline double stageTolerance (const std::vector<float>& expected)
{
    return 2e-6 * std::max (1.0, peakOf (expected.data(), expected.size()));
}

} // namespace copperhaze::test
