#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace copperhaze::test
{

/** Fills every channel, one after the other, with uniform noise in [-amplitude, amplitude]
    drawn from the generator, which goes on from there for the next block. */
void fillWithNoise (juce::AudioBuffer<float>& buffer, float amplitude, juce::Random& random);

/** Reproducible test noise in [-amplitude, amplitude], different per channel. */
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, int seed);

/** Reproducible stereo test noise in [-amplitude, amplitude], different per channel. */
juce::AudioBuffer<float> makeNoise (int numSamples, float amplitude, int seed);

} // namespace copperhaze::test
