#include <gtest/gtest.h>

#include "cmn/spectrum/SpectrumPath.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/unit/spectrum/SpectrumTestHelpers.h"

using namespace spectrumtest;

namespace
{
/** x of the highest point (the loudest column) of a curve. */
float peakX (const juce::Path& path)
{
    const auto points = pointsOf (path);
    auto best = points.begin() + 1;
    for (auto it = best; it != points.end(); ++it)
        if (it->y < best->y)
            best = it;
    return best->x;
}
}

TEST (AnalyserThroughProcessor, ProcessedSineShowsItsPeakAtItsFrequency)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    const double frequency = binFrequency (93, rate, 4096);

    CopperhazeProcessor processor;
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    long long position = 0;

    auto processNextBlock = [&] {
        for (int i = 0; i < blockSize; ++i, ++position)
        {
            const auto x = (float) (0.5 * std::sin (2.0 * pi * frequency * (double) position / rate));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        processor.processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    const juce::Rectangle<float> bounds (0.0f, 0.0f, 800.0f, 108.0f);
    juce::Path input, output;

    // Keep the audio flowing until the input analyser's average holds no more silence from
    // before the sine: its peak is within 4 dB of the sine's -6 dB (y = 18 of 108). An average
    // still mixed with silence is lower and wider, and may peak a pixel aside. (The new-data
    // flag may come from the output analyser first.) Both curves are read all along, as a
    // display does: the analysers work only while one reads.
    ASSERT_TRUE (waitUntil ([&] {
        processNextBlock();
        const bool fresh = processor.hasNewAnalyserData();
        cmn::getAnalyserPath (processor, output, bounds, 0.0f, false);
        return cmn::getAnalyserPath (processor, input, bounds, 0.0f, true) && fresh && ! input.isEmpty() && input.getBounds().getY() < 22.0f;
    }));

    ASSERT_TRUE (cmn::getAnalyserPath (processor, output, bounds, 0.0f, false));

    EXPECT_EQ (peakX (input), (float) axisX (frequency, bounds.getWidth()));
    EXPECT_GT (pointsOf (output).size(), 100u);

    processor.releaseResources();
    juce::Path afterRelease;
    afterRelease.addRectangle (0, 0, 1, 1);
    EXPECT_TRUE (cmn::getAnalyserPath (processor, afterRelease, bounds, 0.0f, true));
    EXPECT_TRUE (afterRelease.isEmpty());
    EXPECT_FALSE (processor.hasNewAnalyserData());
}
