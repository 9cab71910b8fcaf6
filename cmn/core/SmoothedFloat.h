#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace cmn
{

/** A parameter's value as the audio thread reads it: ramps linearly, sample by sample, to
    each new target. The processor owns one per parameter; the DSP stages take it by
    reference and know nothing else of the frame. */
using SmoothedFloat = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

} // namespace cmn
