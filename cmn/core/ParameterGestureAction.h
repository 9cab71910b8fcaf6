#pragma once

#include "cmn/core/PluginProcessor.h"

namespace cmn
{

/** One editor gesture on one parameter: perform sets the value the gesture ended at, undo the
    one it started from. Runs on the message thread, like everything the undo manager holds. */
class PluginProcessor::ParameterGestureAction : public juce::UndoableAction
{
public:
    ParameterGestureAction (juce::RangedAudioParameter& parameterToUse, float valueBefore, float valueAfter);

    bool perform() override;
    bool undo() override;

private:
    void setValue (float value);

    juce::RangedAudioParameter& parameter;
    const float before, after;

    JUCE_DECLARE_NON_COPYABLE (ParameterGestureAction)
};

} // namespace cmn
