#pragma once

#include "cmn/core/PluginProcessor.h"

namespace cmn
{

/** Switches to the other A/B slot: the state being left goes into its slot and the other
    slot's content is loaded. Undo switches back. Both send "ABSC" to the action listeners. */
class PluginProcessor::SwitchABStatesAction : public juce::UndoableAction
{
public:
    explicit SwitchABStatesAction (PluginProcessor& processorToUse);

    bool perform() override;
    bool undo() override;

private:
    void apply (const juce::XmlElement& slotContent, const juce::XmlElement& stateToLoad, int newIndex);

    PluginProcessor& processor;
    int previousIndex = 0;
    juce::XmlElement* previousSlot = nullptr;
    juce::XmlElement otherContent { "ab_state" };
    juce::XmlElement currentState { "ab_state" };

    JUCE_DECLARE_NON_COPYABLE (SwitchABStatesAction)
};

} // namespace cmn
