#include <gtest/gtest.h>

#include "cmn/spectrum/SpectrumPath.h"
#include "cmn/spectrum/FftAnalyser.h"
#include "tests/unit/spectrum/SpectrumTestHelpers.h"

using namespace spectrumtest;
using Analyser = cmn::FftAnalyser<float>;

namespace
{
constexpr int hop = fftSize / 2;
// A block size announced so long (20 s) that no silence is fed while a test looks.
constexpr int noSilenceBlockSize = (int) (rate * 20);

void push (Analyser& analyser, const std::vector<float>& left, const std::vector<float>* right = nullptr)
{
    juce::AudioBuffer<float> block (right != nullptr ? 2 : 1, (int) left.size());
    block.copyFrom (0, 0, left.data(), (int) left.size());
    if (right != nullptr)
        block.copyFrom (1, 0, right->data(), (int) right->size());
    analyser.pushSamples (block, block.getNumChannels());
}

double levelAt (Analyser& analyser, double frequency)
{
    juce::Path path;
    const auto bounds = curveBounds();
    cmn::createSpectrumPath (analyser, path, bounds, 0.0f, (float) minFreq, (float) maxFreq, minDb, maxDb);
    return levelAtColumn (path, axisX (frequency, bounds.getWidth()));
}

double levelAtBin (Analyser& analyser, int bin) { return levelAt (analyser, binFrequency (bin, rate, fftSize)); }

bool levelReaches (Analyser& analyser, int bin, double expectedDb, double tolerance = 0.01)
{
    return waitUntil ([&] { return std::abs (levelAtBin (analyser, bin) - expectedDb) < tolerance; });
}

std::vector<int> frameStarts (int firstFrame, int lastFrame)
{
    std::vector<int> starts;
    for (int i = firstFrame; i <= lastFrame; ++i)
        starts.push_back (i * hop);
    return starts;
}

bool curveIsAtFloor (Analyser& analyser)
{
    juce::Path path;
    cmn::createSpectrumPath (analyser, path, curveBounds (400.0f), 0.0f, (float) minFreq, (float) maxFreq, minDb, maxDb);
    const auto points = pointsOf (path);
    return points.size() > 2 && std::all_of (points.begin(), points.end(), [] (auto p) { return p.y == 108.0f; });
}
}

//==============================================================================
TEST (FftAnalyserSetup, FftSizeFollowsTheConstructionRate)
{
    const struct
    {
        double rate;
        int fftSize;
    } cases[] = {
        { 32000.0, 4096 }, { 44100.0, 4096 }, { 48000.0, 4096 }, { 48001.0, 16384 }, { 96000.0, 16384 }
    };

    for (const auto& c : cases)
    {
        Analyser analyser (Analyser::spectrumFlag, c.rate);
        EXPECT_EQ (analyser.getFftSize(), c.fftSize) << c.rate;
        analyser.prepare (44100.0, 512); // a later rate never changes it
        EXPECT_EQ (analyser.getFftSize(), c.fftSize) << c.rate;
    }
}

TEST (FftAnalyserSetup, UpdatePeriodIsTheBlockDurationButAtLeast100Ms)
{
    const struct
    {
        double rate;
        int blockSize;
        int periodMs;
    } cases[] = {
        { 44100.0, 512, 100 }, { 44100.0, 8192, 186 }, { 48000.0, 9600, 200 }, { 44100.0, 0, 100 }, { 0.0, 512, 100 }
    };

    for (const auto& c : cases)
    {
        Analyser analyser (0, c.rate);
        analyser.prepare (c.rate, c.blockSize);
        EXPECT_EQ (analyser.getUpdatePeriodMs(), c.periodMs) << c.rate << " " << c.blockSize;
    }
}

TEST (FftAnalyserSetup, FifoHoldsOneSecondAndAlwaysAFrameAndTwoAnnouncedBlocks)
{
    const struct
    {
        double rate;
        int blockSize;
        int fifoSize;
    } cases[] = {
        { 44100.0, 512, 44100 }, { 44100.0, 65536, 4096 + 2 * 65536 }, { 4000.0, 256, 4096 + 512 }, { 44100.0, 0, 44100 }
    };

    for (const auto& c : cases)
    {
        Analyser analyser (Analyser::spectrumFlag, c.rate);
        analyser.prepare (c.rate, c.blockSize);
        EXPECT_EQ (analyser.getFifoSize(), c.fifoSize) << c.rate << " " << c.blockSize;
    }
}

TEST (FftAnalyserSetup, OnlyTheSpectrumBitStartsTheThreadAndDrawsTheCurve)
{
    Analyser levelOnly (Analyser::levelRmsFlag | Analyser::inputAnalyserFlag, rate);
    levelOnly.prepare (rate, 512);
    EXPECT_FALSE (levelOnly.isThreadRunning());

    juce::Path path;
    path.addRectangle (1.0f, 2.0f, 3.0f, 4.0f);
    const auto before = path;
    cmn::createSpectrumPath (levelOnly, path, curveBounds(), 10.0f, 20.0f, 20000.0f, minDb, maxDb);
    EXPECT_EQ (path, before);

    Analyser spectrum (Analyser::spectrumFlag, rate);
    EXPECT_FALSE (spectrum.isThreadRunning());
    spectrum.prepare (rate, 512);
    EXPECT_TRUE (spectrum.isThreadRunning());
}

//==============================================================================
TEST (FftAnalyserSpectrum, FirstFrameAfterEveryPrepareIsDropped)
{
    // Zeros, then a sine from the middle of the first frame on: the first frame (half sine)
    // and the second (all sine) give different magnitudes, so the average shows which counted.
    auto signal = sine (fftSize + hop, binFrequency (sineBin, rate, fftSize), rate, 1.0);
    std::fill (signal.begin(), signal.begin() + hop, 0.0f);

    Analyser analyser (Analyser::spectrumFlag, rate);
    ASSERT_TRUE (prepareReading (analyser, rate, noSilenceBlockSize));
    push (analyser, signal);

    EXPECT_TRUE (levelReaches (analyser, sineBin, expectedAveragedDb (signal, { hop }, fftSize, sineBin)));
    EXPECT_TRUE (analyser.newDataFlag.exchange (false));

    // Again after a new prepare: one more second frame, still no first frame.
    ASSERT_TRUE (prepareReading (analyser, rate, noSilenceBlockSize));
    push (analyser, signal);

    EXPECT_TRUE (levelReaches (analyser, sineBin, expectedAveragedDb (signal, { hop, hop }, fftSize, sineBin)));
    EXPECT_TRUE (analyser.newDataFlag.exchange (false));
}

TEST (FftAnalyserSpectrum, FullScaleSineOnABinShowsMinus6dBOnceFiveFramesAreAveraged)
{
    const auto signal = sine (fftSize + 5 * hop, binFrequency (sineBin, rate, fftSize), rate, 1.0);
    const double expected = expectedAveragedDb (signal, frameStarts (1, 5), fftSize, sineBin);
    EXPECT_NEAR (expected, 20.0 * std::log10 (0.5), 0.01);

    Analyser analyser (Analyser::spectrumFlag, rate);
    ASSERT_TRUE (prepareReading (analyser, rate, noSilenceBlockSize));
    push (analyser, signal);

    EXPECT_TRUE (levelReaches (analyser, sineBin, expected)) << levelAtBin (analyser, sineBin);
    EXPECT_LT (levelAtBin (analyser, 465), -80.0); // about 5 kHz

    // The rounded curve is the plain curve with its corners rounded.
    juce::Path plain, rounded;
    const auto bounds = curveBounds (600.0f);
    cmn::createSpectrumPath (analyser, plain, bounds, 0.0f, 20.0f, 20000.0f, minDb, maxDb);
    cmn::createSpectrumPath (analyser, rounded, bounds, 10.0f, 20.0f, 20000.0f, minDb, maxDb);
    EXPECT_EQ (rounded, plain.createPathWithRoundedCorners (10.0f));
    EXPECT_NE (rounded, plain);
}

TEST (FftAnalyserSpectrum, StereoIsAnalysedAsTheSumOfItsChannels)
{
    const int length = fftSize + 5 * hop, otherBin = 279;
    const auto left = sine (length, binFrequency (sineBin, rate, fftSize), rate, 0.5);
    auto right = left;
    const auto other = sine (length, binFrequency (otherBin, rate, fftSize), rate, 0.25);
    for (size_t i = 0; i < right.size(); ++i)
        right[i] += other[i];

    std::vector<float> sum (left.size());
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = left[i] + right[i];

    Analyser analyser (Analyser::spectrumFlag, rate);
    ASSERT_TRUE (prepareReading (analyser, rate, noSilenceBlockSize));
    push (analyser, left, &right);

    EXPECT_TRUE (levelReaches (analyser, sineBin, expectedAveragedDb (sum, frameStarts (1, 5), fftSize, sineBin)));
    EXPECT_TRUE (levelReaches (analyser, otherBin, expectedAveragedDb (sum, frameStarts (1, 5), fftSize, otherBin)));
    EXPECT_NEAR (levelAtBin (analyser, otherBin), 20.0 * std::log10 (0.125), 0.05);
}

TEST (FftAnalyserSpectrum, BlockThatDoesNotFitIsDroppedWhole)
{
    Analyser analyser (Analyser::spectrumFlag, rate);
    ASSERT_TRUE (prepareReading (analyser, rate, 512)); // room for 44099 samples
    ASSERT_EQ (analyser.getFifoSize(), 44100);

    push (analyser, sine (44100, binFrequency (sineBin, rate, fftSize), rate, 1.0));
    push (analyser, std::vector<float> ((size_t) (fftSize + hop), 0.0f));

    ASSERT_TRUE (waitUntil ([&] { return analyser.newDataFlag.load(); }));
    EXPECT_EQ (levelAtBin (analyser, sineBin), minDb);
}

TEST (FftAnalyserSpectrum, SilenceFedAfterTheUpdatePeriodDecaysTheCurveToTheFloor)
{
    Analyser analyser (Analyser::spectrumFlag, rate);
    ASSERT_TRUE (prepareReading (analyser, rate, 512));
    push (analyser, sine (fftSize + 5 * hop, binFrequency (sineBin, rate, fftSize), rate, 1.0));

    ASSERT_TRUE (waitUntil ([&] { return levelAtBin (analyser, sineBin) > -40.0; }));
    EXPECT_TRUE (waitUntil ([&] { return curveIsAtFloor (analyser); }));
}

TEST (FftAnalyserSpectrum, At32kHzTheCurveEndsAtTheNyquistBin)
{
    Analyser analyser (Analyser::spectrumFlag, 32000.0);
    ASSERT_TRUE (prepareReading (analyser, 32000.0, 512));

    juce::Path path;
    const auto bounds = curveBounds (20000.0f);
    cmn::createSpectrumPath (analyser, path, bounds, 0.0f, 20.0f, 20000.0f, minDb, maxDb);

    const auto points = pointsOf (path);
    ASSERT_GT (points.size(), 2u);
    EXPECT_EQ ((int) points.back().x, axisX (16000.0, bounds.getWidth()));
    EXPECT_LT (points.back().x, bounds.getRight());
}

TEST (FftAnalyserSpectrum, CurveStartsAtTheBottomLeftAndTakesOnePointPerPixelColumn)
{
    Analyser analyser (Analyser::spectrumFlag, rate);
    ASSERT_TRUE (prepareReading (analyser, rate, 512));

    const juce::Rectangle<float> bounds (10.0f, 20.0f, 400.0f, 108.0f);
    juce::Path path;
    cmn::createSpectrumPath (analyser, path, bounds, 0.0f, 20.0f, 20000.0f, minDb, maxDb);

    std::vector<float> expectedX;
    for (int k = 0; k <= fftSize / 2; ++k)
    {
        const double f = binFrequency (k, rate, fftSize);
        if (f < 20.0)
            continue;
        if (f > 20000.0)
            break;
        const int x = axisX (f, bounds.getWidth());
        if (expectedX.empty() || bounds.getX() + (float) x > expectedX.back())
            expectedX.push_back (bounds.getX() + (float) x);
    }

    const auto points = pointsOf (path);
    ASSERT_EQ (points.size(), expectedX.size() + 2);
    EXPECT_EQ (points[0], juce::Point<float> (10.0f, 128.0f)); // bottom-left corner
    EXPECT_EQ (points[1], juce::Point<float> (10.0f, 128.0f)); // nothing analysed: the floor

    for (size_t i = 0; i < expectedX.size(); ++i)
    {
        EXPECT_EQ (points[i + 2].x, expectedX[i]) << i;
        EXPECT_EQ (points[i + 2].y, 128.0f) << i;
    }
}

//==============================================================================
TEST (FftAnalyserBlockSizes, LargeAnnouncedBlocksStillGiveASpectrumWithoutSpinning)
{
    constexpr int blockSize = 65536; // longer than a second's FIFO would hold
    Analyser analyser (Analyser::spectrumFlag, rate);
    ASSERT_TRUE (prepareReading (analyser, rate, blockSize));

    const auto signal = sine (3 * blockSize, binFrequency (sineBin, rate, fftSize), rate, 1.0);
    for (int b = 0; b < 2; ++b)
        push (analyser, std::vector<float> (signal.begin() + b * blockSize, signal.begin() + (b + 1) * blockSize));

    const double full = expectedAveragedDb (signal, frameStarts (1, 5), fftSize, sineBin);
    ASSERT_TRUE (levelReaches (analyser, sineBin, full));

    // One silence frame after an update period (1486 ms) takes a fifth off the average.
    const double cpuBefore = threadCpuSeconds (analyser);
    ASSERT_GE (cpuBefore, 0.0);
    ASSERT_TRUE (waitUntil ([&] { return levelAtBin (analyser, sineBin) < full - 0.5; }));
    EXPECT_LT (threadCpuSeconds (analyser) - cpuBefore, 0.15);
}

TEST (FftAnalyserBlockSizes, ZeroAnnouncedBlockSizeStillDecaysWithoutSpinning)
{
    Analyser analyser (Analyser::spectrumFlag, rate);
    ASSERT_TRUE (prepareReading (analyser, rate, 0));
    push (analyser, sine (fftSize + 5 * hop, binFrequency (sineBin, rate, fftSize), rate, 1.0));

    ASSERT_TRUE (waitUntil ([&] { return levelAtBin (analyser, sineBin) > -40.0; }));
    const double cpuBefore = threadCpuSeconds (analyser);
    ASSERT_GE (cpuBefore, 0.0);

    // At least five silence frames, one per 100 ms update period.
    ASSERT_TRUE (waitUntil ([&] { return curveIsAtFloor (analyser); }));
    EXPECT_LT (threadCpuSeconds (analyser) - cpuBefore, 0.15);
}

//==============================================================================
namespace
{
double toDb (double gain) { return std::max (-100.0, 20.0 * std::log10 (gain)); }

juce::AudioBuffer<float> stereoBlock (const std::vector<float>& left, const std::vector<float>& right)
{
    juce::AudioBuffer<float> block (2, (int) left.size());
    block.copyFrom (0, 0, left.data(), (int) left.size());
    block.copyFrom (1, 0, right.data(), (int) right.size());
    return block;
}
}

TEST (FftAnalyserLevel, RmsIsTheRootOfTheMeanSquareAveragedOverTwoBlocksOf1024)
{
    const auto left = sine (1024, 1000.0, rate, 0.5);
    const std::vector<float> right (1024, 0.1f);

    double sumOfSquares = 0.0;
    for (float x : left)
        sumOfSquares += (double) x * x;
    const double rms = std::sqrt (sumOfSquares / 1024.0); // larger than 0.1

    Analyser analyser (Analyser::levelRmsFlag, rate);
    analyser.prepare (rate, 512);

    const auto block = stereoBlock (left, right);
    juce::AudioBuffer<float> firstHalf (2, 512);
    firstHalf.copyFrom (0, 0, block, 0, 0, 512);
    firstHalf.copyFrom (1, 0, block, 1, 0, 512);
    juce::AudioBuffer<float> secondHalf (2, 512);
    secondHalf.copyFrom (0, 0, block, 0, 512, 512);
    secondHalf.copyFrom (1, 0, block, 1, 512, 512);

    analyser.pushSamples (firstHalf, 2);
    EXPECT_EQ (analyser.levelDb.load(), -100.0f); // no full block yet

    analyser.pushSamples (secondHalf, 2);
    EXPECT_NEAR (analyser.levelDb.load(), toDb (rms / 2.0), 1.0e-3); // the other slot is empty

    analyser.pushSamples (block, 2);
    EXPECT_NEAR (analyser.levelDb.load(), toDb (rms), 1.0e-3);
}

TEST (FftAnalyserLevel, PeakIsTheLargestMagnitudeAndRmsWinsWhenBothAreSet)
{
    auto left = sine (1024, 1000.0, rate, 0.3);
    left[100] = -0.8f;
    const std::vector<float> right (1024, 0.0f);
    const auto block = stereoBlock (left, right);

    Analyser peak (Analyser::levelPeakFlag, rate);
    peak.prepare (rate, 1024);
    peak.pushSamples (block, 2);
    peak.pushSamples (block, 2);
    EXPECT_NEAR (peak.levelDb.load(), toDb (0.8), 1.0e-3);

    Analyser both (Analyser::levelPeakFlag | Analyser::levelRmsFlag, rate);
    both.prepare (rate, 1024);
    both.pushSamples (block, 2);
    both.pushSamples (block, 2);
    EXPECT_LT (both.levelDb.load(), toDb (0.3));

    Analyser none (Analyser::spectrumFlag, rate);
    none.prepare (rate, 1024);
    none.pushSamples (block, 2);
    none.pushSamples (block, 2);
    EXPECT_EQ (none.levelDb.load(), -100.0f);
}
