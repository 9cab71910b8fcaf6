#include <gtest/gtest.h>

#include "cmn/spectrum/FftImpl.h"
#include "cmn/spectrum/OouraFFT.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
std::vector<float> randomSignal (size_t n, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = uniform (generator);
    return x;
}

/** X[k] = sum x[j] e^(-2 pi i jk/n), straight from the definition. */
std::vector<std::complex<double>> naiveDft (const std::vector<float>& x)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> result (n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
        for (size_t j = 0; j < n; ++j)
            result[k] += (double) x[j] * std::polar (1.0, -2.0 * 3.14159265358979323846 * (double) ((j * k) % n) / (double) n);
    return result;
}
}

TEST (OouraFFT, ForwardMatchesTheDefinitionOfTheDft)
{
    for (size_t n : { 2u, 4u, 8u, 64u, 1024u, 4096u })
    {
        const auto x = randomSignal (n, (unsigned) n);
        const auto expected = naiveDft (x);

        cmn::OouraFFT fft;
        fft.init (n);
        std::vector<float> re (n, -7.0f), im (n, -7.0f);
        fft.forward (x.data(), re.data(), im.data());

        const double tolerance = 1.0e-5 * std::sqrt ((double) n);
        for (size_t k = 0; k <= n / 2; ++k)
        {
            EXPECT_NEAR (re[k], expected[k].real(), tolerance) << "n " << n << " bin " << k;
            EXPECT_NEAR (im[k], expected[k].imag(), tolerance) << "n " << n << " bin " << k;
        }

        EXPECT_EQ (im[0], 0.0f);
        EXPECT_EQ (im[n / 2], 0.0f);
    }
}

TEST (OouraFFT, KnownSpectra)
{
    constexpr size_t n = 16;
    cmn::OouraFFT fft;
    fft.init (n);
    std::vector<float> re (n), im (n);

    std::vector<float> impulse (n, 0.0f);
    impulse[0] = 1.0f;
    fft.forward (impulse.data(), re.data(), im.data());
    for (size_t k = 0; k <= n / 2; ++k)
    {
        EXPECT_FLOAT_EQ (re[k], 1.0f);
        EXPECT_NEAR (im[k], 0.0f, 1.0e-7);
    }

    std::vector<float> alternating (n);
    for (size_t j = 0; j < n; ++j)
        alternating[j] = (j % 2 == 0) ? 1.0f : -1.0f;
    fft.forward (alternating.data(), re.data(), im.data());
    EXPECT_FLOAT_EQ (re[n / 2], (float) n); // the Nyquist term
    EXPECT_NEAR (re[0], 0.0f, 1.0e-6);
}

TEST (OouraFFT, InverseUndoesForwardWithTheTwoOverNScale)
{
    for (size_t n : { 2u, 8u, 256u, 4096u })
    {
        const auto x = randomSignal (n, 99u + (unsigned) n);
        cmn::OouraFFT fft;
        fft.init (n);

        std::vector<float> re (n), im (n), scaled (n), unscaled (n);
        fft.forward (x.data(), re.data(), im.data());
        fft.inverse (re.data(), im.data(), scaled.data(), true);
        fft.inverse (re.data(), im.data(), unscaled.data(), false);

        for (size_t j = 0; j < n; ++j)
        {
            EXPECT_NEAR (scaled[j], x[j], 1.0e-5) << "n " << n << " sample " << j;
            EXPECT_NEAR (unscaled[j], x[j] * (double) n / 2.0, 1.0e-5 * (double) n) << "n " << n << " sample " << j;
        }
    }
}

TEST (OouraFFT, SizesThatAreNoPowerOfTwoLeaveItEmpty)
{
    cmn::OouraFFT fft;
    fft.init (12);
    EXPECT_EQ (fft.getSize(), 0u);

    std::vector<float> x (12, 1.0f), re (12, 5.0f), im (12, 5.0f);
    fft.forward (x.data(), re.data(), im.data());
    EXPECT_EQ (re, std::vector<float> (12, 5.0f));

    fft.init (8);
    EXPECT_EQ (fft.getSize(), 8u);
}

TEST (FftImpl, MagnitudesAreTheAbsoluteValuesOfTheBins)
{
    constexpr size_t n = 512;
    const auto x = randomSignal (n, 7u);
    const auto expected = naiveDft (x);

    cmn::FftImpl fft;
    fft.init (n);
    EXPECT_EQ (fft.getNumBins(), n / 2 + 1);

    std::vector<float> magnitudes (n, -1.0f);
    fft.getMagnitudes (x.data(), magnitudes.data());

    for (size_t k = 0; k <= n / 2; ++k)
        EXPECT_NEAR (magnitudes[k], std::abs (expected[k]), 1.0e-4) << k;
    EXPECT_EQ (magnitudes[n / 2 + 1], -1.0f); // only the bins are written
}
