#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

namespace cmn
{

/** An on/off parameter that holds only the two values it acts on. A host may set any value in
    0..1; it is snapped as it is set (on above 0.5, as the processing and the text read it), so
    the parameter never reports a value other than the one in effect, before a save or after a
    restore. Otherwise it behaves as JUCE's AudioParameterBool, whose stored value cannot be
    snapped from a derived class. */
class TwoStateParameter : public juce::RangedAudioParameter
{
public:
    TwoStateParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, bool defaultValue,
                       const juce::AudioParameterBoolAttributes& attributes = {});

    /** True when on. */
    bool get() const noexcept { return value.load (std::memory_order_relaxed) > 0.5f; }

    /** The normalised value a host value means: 1 above 0.5, else 0. */
    static float snap (float hostValue) noexcept { return hostValue > 0.5f ? 1.0f : 0.0f; }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    float getValue() const override { return value.load (std::memory_order_relaxed); }
    void setValue (float newValue) override { value.store (snap (newValue), std::memory_order_relaxed); }
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value;
    const float defaultValue;
    const std::function<juce::String (bool, int)> stringFromBool;
    const std::function<bool (const juce::String&)> boolFromString;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoStateParameter)
};

} // namespace cmn
