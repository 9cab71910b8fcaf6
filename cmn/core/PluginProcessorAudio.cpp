// The processor's audio path: preparing, the block itself (gains, dry copy, bypass crossfade),
// and the audio side of the parameter path: each block starts from the parameters' current
// values (see ParamState for the whole path).
#include "cmn/core/PluginProcessor.h"

#include <cmath>

namespace cmn
{

namespace
{
    // The tolerance grows with the larger value: at 1000 it is about 0.00012, so neighbouring
    // floats, some 0.00006 apart, count as equal. The fixed minimum takes over near zero, where
    // the relative one shrinks to nothing.
    bool isApproximatelyEqual (float a, float b) noexcept
    {
        const auto diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::min() || diff <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
    }
}

// Compares exactly with the value taken last, so an unchanged parameter costs one comparison per
// block. On false the output argument is left untouched. NaN never equals itself, so it is
// reported again on each call and followParameters has to drop it.
bool PluginProcessor::ParamState::takeNewValue (float& normalisedValue) noexcept
{
    const auto current = parameter->getValue();

    if (current == followedValue)
        return false;

    followedValue = current;
    normalisedValue = current;
    return true;
}

// Setting a target starts a fresh ramp, so a difference of rounding size must not reach the
// smoother.
void PluginProcessor::ParamState::setTarget (float processingValue) noexcept
{
    if (! isApproximatelyEqual (processingValue, smoothed.getTargetValue()))
        smoothed.setTargetValue (processingValue);
}

void PluginProcessor::followParameters() noexcept
{
    for (auto& [id, state] : paramStates)
    {
        float normalised = 0.0f;

        if (state.parameter == nullptr || ! state.takeNewValue (normalised))
            continue;

        // The limit catches values outside 0 to 1 but lets NaN through, hence the finite check
        // before the target is set.
        const auto raw = state.parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));

        // A host can hand a parameter anything; a value that is not a number keeps the old target.
        if (std::isfinite (raw))
            state.setTarget (getParameterProcessingValue (id, raw));
    }
}

//==============================================================================
void PluginProcessor::prepareToPlay (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    createAnalysers (false);

    // A full bypass fade takes 75 ms, which is 3600 samples at 48 kHz. The ramp starts at 0, the
    // dry end.
    bypassRamp.reset ((int) std::floor (sampleRate * 0.075));
    bypassRamp.setCurrentAndTargetValue (0.0f);

    // Comes before the loop below, so that each state has its current target when it is given its
    // 50 ms ramp length.
    followParameters();

    for (auto& [id, state] : paramStates)
        state.prepare ((int) std::floor (sampleRate * 0.05));

    // Sized here so that steady processing never allocates.
    const int channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    dryBuffer.setSize (channels, juce::jmax (1, newBlockSize), false, true, false);

    {
        // Waiting for the lock is acceptable here, unlike in processBlock, which only tries it.
        const juce::SpinLock::ScopedLockType sl (hookLock);
        if (prepareHook)
            prepareHook (sampleRate, blockSize);
    }

    prepareProcessing (sampleRate, blockSize);
    // Set before the listeners are told, so that one asking from its callback sees the new state.
    isPrepared = true;
    notifyStateListeners();
}

void PluginProcessor::releaseResources()
{
    releaseProcessing();

    if (inputLevelMeasurer != nullptr)
        inputLevelMeasurer->reset();
    if (outputLevelMeasurer != nullptr)
        outputLevelMeasurer->reset();

    deleteAnalysers();
    isPrepared = false;
    notifyStateListeners();
}

void PluginProcessor::notifyStateListeners()
{
    // Last to first; a listener may remove itself while it is told.
    stateListeners.call ([] (StateListener& listener) { listener.processorStateChanged(); });
}

void PluginProcessor::addStateListener (StateListener* listener)
{
    stateListeners.add (listener);
}

void PluginProcessor::removeStateListener (StateListener* listener)
{
    stateListeners.remove (listener);
}

//==============================================================================
void PluginProcessor::applyGain (ParamState* state, juce::AudioBuffer<float>& buffer) noexcept
{
    if (state != nullptr)
        state->smoothed.applyGain (buffer, buffer.getNumSamples());
}

// Needs dryBuffer to have at least the channels and samples of the buffer; processBlock matches
// the sizes first. With the ramp at rest the buffer already holds the right signal and stays as it
// is.
void PluginProcessor::crossfadeWithDry (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! bypassRamp.isSmoothing())
        return;

    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    auto* const* dry = dryBuffer.getArrayOfReadPointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Taken once per sample and shared by all channels; inside the channel loop a stereo ramp
        // would run twice as fast. With wet at 0.25, a dry 0.8 and a processed 0.4 give 0.6 + 0.1
        // = 0.7.
        const auto wet = bypassRamp.getNextValue();

        for (int j = 0; j < numChannels; ++j)
            channels[j][i] = (1.0f - wet) * dry[j][i] + wet * channels[j][i];
    }
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Holds for one block: processBlock clears it at its end. Gains, hooks and level measuring
    // still run.
    hostBypassed = true;
    processBlock (buffer, midi);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numInputs = getTotalNumInputChannels();
    const int numSamples = buffer.getNumSamples();

    // Output channels with no input may arrive holding leftover data.
    for (int channel = numInputs; channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    followParameters();

    {
        // The audio thread must not wait, so a block that finds the lock taken goes without the
        // hook.
        const juce::SpinLock::ScopedTryLockType sl (hookLock);
        if (sl.isLocked() && preProcessHook)
            preProcessHook (buffer);
    }

    // The last argument keeps the memory already allocated when the new size fits in it.
    if (dryBuffer.getNumChannels() != buffer.getNumChannels() || dryBuffer.getNumSamples() != numSamples)
        dryBuffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);

    // Applied before the dry copy, so the input gain is heard in the bypassed signal too.
    applyGain (inLevelState, buffer);

    for (int channel = 0; channel < dryBuffer.getNumChannels(); ++channel)
    {
        if (channel < numInputs && channel < buffer.getNumChannels())
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);
        else
            dryBuffer.clear (channel, 0, numSamples);
    }

    // 1 is the processed signal and 0 the dry one; without a bypass parameter the target stays at
    // 1.
    bypassRamp.setTargetValue (bypassParameter != nullptr && bypassParameter->getValue() > 0.5f ? 0.0f : 1.0f);

    // While a bypass fades out the ramp is still above 0, so the effect keeps running until the
    // fade has ended.
    if (bypassRamp.getCurrentValue() > 0.0f && ! hostBypassed)
        processEffect (buffer, midi);
    else
        processEffectBypassed (buffer, midi);

    // Fading before the output gain lets that gain act on dry and processed sound alike.
    crossfadeWithDry (buffer);
    applyGain (outLevelState, buffer);

    // The dry copy already carries the input gain, so this measures the level that enters the
    // effect.
    if (inputLevelMeasurer != nullptr)
        inputLevelMeasurer->measureBlock (dryBuffer, dryBuffer.getNumSamples());
    if (outputLevelMeasurer != nullptr)
        outputLevelMeasurer->measureBlock (buffer, numSamples);

    pushAnalyserSamples (dryBuffer, buffer);

    hostBypassed = false;
}

} // namespace cmn
