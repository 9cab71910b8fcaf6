#include "cmn/core/ParameterGestureAction.h"

namespace cmn
{

PluginProcessor::ParameterGestureAction::ParameterGestureAction (juce::RangedAudioParameter& parameterToUse,
                                                                 float valueBefore, float valueAfter)
    : parameter (parameterToUse), before (valueBefore), after (valueAfter)
{
}

void PluginProcessor::ParameterGestureAction::setValue (float value)
{
    // The first perform finds the value already set by the gesture: the host heard it then.
    if (parameter.getValue() == value)
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

bool PluginProcessor::ParameterGestureAction::perform()
{
    setValue (after);
    return true;
}

bool PluginProcessor::ParameterGestureAction::undo()
{
    setValue (before);
    return true;
}

} // namespace cmn
