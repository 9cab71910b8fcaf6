#include "cmn/spectrum/MovingAverageBuffer.h"

namespace cmn
{

MovingAverageBuffer::MovingAverageBuffer()
    : slots (6, 1), input (1, 1)
{
    slots.clear();
    input.clear();
}

void MovingAverageBuffer::setSize (int numSlots, int numSamples)
{
    jassert (numSlots >= 2 && numSamples >= 1);
    numSlots = juce::jmax (2, numSlots);
    numSamples = juce::jmax (1, numSamples);

    if (numSlots != slots.getNumChannels() || numSamples != slots.getNumSamples())
        slots.setSize (numSlots, numSamples);

    slots.clear();
    input.clear();
    writeSlot = 1;
}

void MovingAverageBuffer::push (const juce::AudioBuffer<float>& source)
{
    const int numSlots = slots.getNumChannels();
    const int numSamples = slots.getNumSamples();
    const int numToCopy = juce::jmin (numSamples, source.getNumSamples());
    const float gain = 1.0f / (float) ((numSlots - 1) * numSamples);

    if (source.getNumChannels() < 1)
        return;

    slots.copyFrom (writeSlot, 0, source.getReadPointer (0), numToCopy, gain);

    if (numToCopy < numSamples)
        slots.clear (writeSlot, numToCopy, numSamples - numToCopy);

    // The mean is summed afresh from the stored inputs instead of being kept as a running sum
    // (subtract the oldest, add the newest): a running sum gathers rounding errors without bound,
    // which after hours of loud input would leave a visible residue over silence.
    slots.copyFrom (0, 0, slots, 1, 0, numSamples);
    for (int slot = 2; slot < numSlots; ++slot)
        slots.addFrom (0, 0, slots, slot, 0, numSamples);

    if (++writeSlot >= numSlots)
        writeSlot = 1;
}

void MovingAverageBuffer::pushValue (float value)
{
    input.setSample (0, 0, value);
    push (input);
}

} // namespace cmn
