/*
 * Sets up an on/off parameter and converts between its normalised value and text. The constructor
 * takes each text conversion from the attributes or falls back to "On" and "Off", so the two text
 * methods can call it without a null check.
 */
#include "cmn/core/TwoStateParameter.h"

namespace cmn
{

TwoStateParameter::TwoStateParameter (const juce::ParameterID& parameterID, const juce::String& parameterName,
                                      bool defaultState, const juce::AudioParameterBoolAttributes& attributes)
    : juce::RangedAudioParameter (parameterID, parameterName, attributes.getAudioProcessorParameterWithIDAttributes()),
      value (defaultState ? 1.0f : 0.0f),
      defaultValue (defaultState ? 1.0f : 0.0f),
      stringFromBool (attributes.getStringFromValueFunction() != nullptr
                          ? attributes.getStringFromValueFunction()
                          : [] (bool on, int) { return juce::String (on ? "On" : "Off"); }),
      boolFromString (attributes.getValueFromStringFunction() != nullptr
                          ? attributes.getValueFromStringFunction()
                          : [] (const juce::String& text) { return text.equalsIgnoreCase ("on"); })
{
    // A std::atomic that is not lock-free may lock inside load; a platform where that holds fails
    // to compile.
    static_assert (std::atomic<float>::is_always_lock_free, "the audio thread reads the value");
}

juce::String TwoStateParameter::getText (float normalisedValue, int maximumLength) const
{
    // Exactly 0.5 reads as off, as in get and snap.
    return stringFromBool (normalisedValue > 0.5f, maximumLength);
}

float TwoStateParameter::getValueForText (const juce::String& text) const
{
    return boolFromString (text) ? 1.0f : 0.0f;
}

} // namespace cmn
