#pragma once

#include "cmn/core/PluginProcessor.h"

namespace cmn
{

/** Copies the current state onto the inactive A/B slot; undo puts back what that slot held. */
class PluginProcessor::CopyABStatesAction : public juce::UndoableAction
{
public:
    /** Stores the current state into the active slot and remembers both contents of the
        inactive one. */
    explicit CopyABStatesAction (PluginProcessor& processorToUse);

    bool perform() override;
    bool undo() override;

private:
    void setTarget (const juce::XmlElement& content);

    PluginProcessor& processor;
    juce::XmlElement* target = nullptr;
    juce::XmlElement newContent { "ab_state" }, oldContent { "ab_state" };

    JUCE_DECLARE_NON_COPYABLE (CopyABStatesAction)
};

} // namespace cmn
