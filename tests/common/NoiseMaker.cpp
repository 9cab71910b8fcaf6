/*
 * Turns a generator's values from 0 up to 1 into samples around zero: 0 becomes -amplitude, 0.5
 * becomes 0. The makeNoise() overloads seed a generator of their own, so equal arguments give
 * equal buffers.
 */
#include "tests/common/NoiseMaker.h"

namespace copperhaze::test
{

void fillWithNoise (juce::AudioBuffer<float>& buffer, float amplitude, juce::Random& random)
{
    // The order of the loops decides which sample gets which draw, so swapping them would change
    // the noise of a seed.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    fillWithNoise (buffer, amplitude, random);
    return buffer;
}

juce::AudioBuffer<float> makeNoise (int numSamples, float amplitude, int seed)
{
    return makeNoise (2, numSamples, amplitude, seed);
}

} // namespace copperhaze::test
