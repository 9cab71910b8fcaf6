/*
 * Passes the caller's parameter function on to the frame's processor and supplies a ready-made set
 * of parameters for it.
 */
#include "tests/common/MinimalFrameProcessor.h"

namespace copperhaze::test
{

MinimalFrameProcessor::MinimalFrameProcessor (AddParameters addEffectParameters)
    : cmn::PluginProcessor (std::move (addEffectParameters))
{
}

MinimalFrameProcessor::~MinimalFrameProcessor()
{
    // Runs while this class's overrides are still in place; by the time the base destructor runs,
    // they no longer apply.
    prepareForDestruction();
}

void MinimalFrameProcessor::addPlainEffectParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    const std::pair<const char*, float> parameters[] = {
        { "warmth", 50.0f }, { "drive", 50.0f }, { "extra_heat", 0.0f }, { "level", 50.0f }
    };

    // Each id doubles as the parameter's name, with version hint 1.
    for (const auto& [id, defaultValue] : parameters)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id,
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f),
                                                                 defaultValue));
}

} // namespace copperhaze::test
