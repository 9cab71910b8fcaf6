#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_dsp/juce_dsp.h>
#include <atomic>

namespace cmn
{

/** Turns the audio the processor sees into an averaged magnitude spectrum (and optionally a
    smoothed level) on its own thread, so that no transform ever runs on the audio thread. */
template <typename FloatType>
class FftAnalyser : public juce::Thread
{
public:
    enum Flags
    {
        inputAnalyserFlag  = 1,     // read by the processor only
        outputAnalyserFlag = 2,     // read by the processor only
        spectrumFlag       = 4,
        peakHoldFlag       = 8,
        levelRmsFlag       = 0x10,
        levelPeakFlag      = 0x20
    };

    FftAnalyser (int flags, double sampleRate);
    ~FftAnalyser() override;

    void prepare (double sampleRate, int blockSize);
    void pushSamples (const juce::AudioBuffer<FloatType>& block, int numChannels);
    void createSpectrumPath (juce::Path& path, juce::Rectangle<float> bounds, float cornerSize,
                             float minFreq, float maxFreq, double minDb, double maxDb);

    void run() override;

    const int analysisFlags;
    std::atomic<bool> newDataFlag { false };
    std::atomic<float> levelDb { -100.0f };

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FftAnalyser)
};

} // namespace cmn
