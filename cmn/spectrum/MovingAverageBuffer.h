#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace cmn
{

/** The mean of the last N-1 inputs of equal length. Channel 0 of the slots holds the mean,
    channels 1 ... N-1 the last inputs, each already scaled by 1 / ((N-1) * numSamples). */
class MovingAverageBuffer
{
public:
    MovingAverageBuffer();

    /** Reallocates when the shape changes and clears all slots and the input. */
    void setSize (int numSlots, int numSamples);

    /** Takes the first numSamples values of the source's channel 0 as the newest input. */
    void push (const juce::AudioBuffer<float>& source);

    /** Pushes one value through the one-sample input buffer. */
    void pushValue (float value);

    const float* getAverage() const noexcept { return slots.getReadPointer (0); }
    float getAverage (int index) const noexcept { return slots.getSample (0, index); }
    int getNumSlots() const noexcept { return slots.getNumChannels(); }
    int getNumSamples() const noexcept { return slots.getNumSamples(); }

private:
    juce::AudioBuffer<float> slots;
    int writeSlot = 1;
    juce::AudioBuffer<float> input;
};

} // namespace cmn
