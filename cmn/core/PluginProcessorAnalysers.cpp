// The input and output analysers: created while an editor or a prepared host needs them, fed
// by the audio thread and read by the display.
#include "cmn/core/PluginProcessor.h"

namespace cmn
{

void PluginProcessor::createAnalysers (bool keepExisting)
{
    const int flags = getAnalyserFlags();
    std::unique_ptr<FftAnalyser<float>> oldInput, oldOutput;

    if (! keepExisting && flags != 0)
    {
        // Built outside the lock: the audio thread only ever waits for the pointer swap.
        std::unique_ptr<FftAnalyser<float>> newInput, newOutput;

        if ((flags & FftAnalyser<float>::inputAnalyserFlag) != 0)
            newInput = std::make_unique<FftAnalyser<float>> (flags, sampleRate);

        if ((flags & FftAnalyser<float>::outputAnalyserFlag) != 0)
            newOutput = std::make_unique<FftAnalyser<float>> (flags, sampleRate);

        const juce::ScopedLock sl (analyserLock);

        if (newInput != nullptr)  { oldInput = std::move (inputAnalyser);   inputAnalyser = std::move (newInput); }
        if (newOutput != nullptr) { oldOutput = std::move (outputAnalyser); outputAnalyser = std::move (newOutput); }
    }

    {
        const juce::ScopedLock sl (analyserLock);

        for (auto* analyser : { inputAnalyser.get(), outputAnalyser.get() })
            if (analyser != nullptr)
                analyser->prepare (sampleRate, blockSize);
    }

    for (auto* old : { oldInput.get(), oldOutput.get() })
        if (old != nullptr)
            old->stopThread (1000);
}

void PluginProcessor::deleteAnalysers()
{
    std::unique_ptr<FftAnalyser<float>> oldInput, oldOutput;

    {
        const juce::ScopedLock sl (analyserLock);
        oldInput = std::move (inputAnalyser);
        oldOutput = std::move (outputAnalyser);
    }

    // Nobody can reach them any more, so stopping the threads need not hold up the audio thread.
    for (auto* old : { oldInput.get(), oldOutput.get() })
        if (old != nullptr)
            old->stopThread (1000);
}

void PluginProcessor::pushAnalyserSamples (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    // The audio thread never waits for the message thread here: when an analyser is being
    // replaced, this block simply is not analysed.
    const juce::ScopedTryLock sl (analyserLock);

    if (! sl.isLocked())
        return;

    if (inputAnalyser != nullptr)
        inputAnalyser->pushSamples (input, input.getNumChannels());

    if (outputAnalyser != nullptr)
        outputAnalyser->pushSamples (output, output.getNumChannels());
}

bool PluginProcessor::hasNewAnalyserData()
{
    const juce::ScopedLock sl (analyserLock);

    if (inputAnalyser != nullptr && inputAnalyser->newDataFlag.exchange (false))
        return true;

    return outputAnalyser != nullptr && outputAnalyser->newDataFlag.exchange (false);
}

float PluginProcessor::getAnalyserLevel (bool input)
{
    const juce::ScopedLock sl (analyserLock);
    auto* analyser = input ? inputAnalyser.get() : outputAnalyser.get();

    if (analyser != nullptr
        && (analyser->analysisFlags & (FftAnalyser<float>::levelRmsFlag | FftAnalyser<float>::levelPeakFlag)) != 0)
        return analyser->levelDb.load();

    return -100.0f;
}

bool PluginProcessor::getAnalyserPath (juce::Path& path, juce::Rectangle<float> bounds, float cornerSize, bool input)
{
    // Called from the render thread: rather than wait while an analyser is replaced, skip
    // this frame and keep the last curve.
    const juce::ScopedTryLock sl (analyserLock);

    if (! sl.isLocked())
        return false;

    path.clear();
    auto* analyser = input ? inputAnalyser.get() : outputAnalyser.get();

    if (analyser != nullptr && ! gridFrequencies.empty())
        analyser->createSpectrumPath (path, bounds, cornerSize, gridFrequencies.front(),
                                      gridFrequencies.back(), -96.0, 12.0);

    return true;
}

} // namespace cmn
