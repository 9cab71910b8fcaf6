/*
 * Snapshots both contents of the inactive slot at construction, so that perform and undo only
 * write one stored tree or the other under the state lock.
 */
#include "cmn/core/CopyABStatesAction.h"

namespace cmn
{

PluginProcessor::CopyABStatesAction::CopyABStatesAction (PluginProcessor& processorToUse)
    : processor (processorToUse)
{
    const juce::ScopedLock sl (processor.stateLock);

    // Chosen once, so undo reaches the same slot even after a switch between A and B.
    target = processor.activeABState == 0 ? &processor.abSlotB : &processor.abSlotA;
    oldContent = *target;

    auto& active = processor.getActiveSlot();
    processor.storeStateToXml (active);
    newContent = active;
}

void PluginProcessor::CopyABStatesAction::setTarget (const juce::XmlElement& content)
{
    const juce::ScopedLock sl (processor.stateLock);
    *target = content;
}

bool PluginProcessor::CopyABStatesAction::perform()
{
    setTarget (newContent);
    return true;
}

bool PluginProcessor::CopyABStatesAction::undo()
{
    setTarget (oldContent);
    return true;
}

} // namespace cmn
