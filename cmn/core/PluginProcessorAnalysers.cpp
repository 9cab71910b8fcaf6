// The input and output analysers: created while an editor or a prepared host needs them, fed
// by the audio thread and read by the display.
#include "cmn/core/PluginProcessor.h"

#include <utility>

namespace cmn
{

void PluginProcessor::createAnalysers (bool keepExisting)
{
    const int flags = getAnalyserFlags();
    std::shared_ptr<FftAnalyser<float>> newInput, newOutput, oldInput, oldOutput;

    if (! keepExisting && flags != 0)
    {
        // Built and prepared before anyone can reach them: the audio thread only ever misses
        // the blocks that arrive during the pointer swap.
        if ((flags & FftAnalyser<float>::inputAnalyserFlag) != 0)
            newInput = std::make_shared<FftAnalyser<float>> (flags, sampleRate);

        if ((flags & FftAnalyser<float>::outputAnalyserFlag) != 0)
            newOutput = std::make_shared<FftAnalyser<float>> (flags, sampleRate);

        for (auto* analyser : { newInput.get(), newOutput.get() })
            if (analyser != nullptr)
                analyser->prepare (sampleRate, blockSize);
    }

    {
        const juce::SpinLock::ScopedLockType sl (analyserLock);

        // The analysers kept are fed by the audio thread, so they are prepared under its lock.
        if (newInput == nullptr && inputAnalyser != nullptr)
            inputAnalyser->prepare (sampleRate, blockSize);

        if (newOutput == nullptr && outputAnalyser != nullptr)
            outputAnalyser->prepare (sampleRate, blockSize);

        const juce::ScopedLock rl (analyserReaderLock);

        if (newInput != nullptr)
            oldInput = std::exchange (inputAnalyser, newInput);
        if (newOutput != nullptr)
            oldOutput = std::exchange (outputAnalyser, newOutput);
    }

    // A reader may still hold an old analyser; with its thread stopped here, whoever lets go
    // of it last (this thread or a reader, never the audio thread) only frees memory.
    for (auto* old : { oldInput.get(), oldOutput.get() })
        if (old != nullptr)
            old->stopAnalysisThread();
}

void PluginProcessor::deleteAnalysers()
{
    std::shared_ptr<FftAnalyser<float>> oldInput, oldOutput;

    {
        const juce::SpinLock::ScopedLockType sl (analyserLock);
        const juce::ScopedLock rl (analyserReaderLock);
        oldInput = std::move (inputAnalyser);
        oldOutput = std::move (outputAnalyser);
    }

    // Nobody new can reach them any more, so stopping the threads need not hold up the audio thread.
    for (auto* old : { oldInput.get(), oldOutput.get() })
        if (old != nullptr)
            old->stopAnalysisThread();
}

void PluginProcessor::pushAnalyserSamples (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    // Only creating, preparing and deleting analysers take this lock, never a reader. Rather
    // than wait while that happens, this block is left unanalysed.
    const juce::SpinLock::ScopedTryLockType sl (analyserLock);

    if (! sl.isLocked())
    {
        analyserBlocksSkipped.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    if (inputAnalyser != nullptr)
        inputAnalyser->pushSamples (input, input.getNumChannels());

    if (outputAnalyser != nullptr)
        outputAnalyser->pushSamples (output, output.getNumChannels());
}

std::shared_ptr<FftAnalyser<float>> PluginProcessor::getAnalyser (bool input)
{
    const juce::ScopedLock rl (analyserReaderLock);
    return input ? inputAnalyser : outputAnalyser;
}

bool PluginProcessor::hasNewAnalyserData()
{
    if (auto analyser = getAnalyser (true); analyser != nullptr && analyser->newDataFlag.exchange (false))
        return true;

    auto analyser = getAnalyser (false);
    return analyser != nullptr && analyser->newDataFlag.exchange (false);
}

float PluginProcessor::getAnalyserLevel (bool input)
{
    const auto analyser = getAnalyser (input);

    if (analyser != nullptr && (analyser->analysisFlags & (FftAnalyser<float>::levelRmsFlag | FftAnalyser<float>::levelPeakFlag)) != 0)
        return analyser->levelDb.load();

    return -100.0f;
}

} // namespace cmn
