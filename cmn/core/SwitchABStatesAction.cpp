/*
 * Captures the live state and the inactive slot's content once, at construction, so perform and
 * undo work from these copies however often they are replayed. Both go through apply, which stores
 * a slot, restores the parameters and only then changes the active index and sends the message.
 */
#include "cmn/core/SwitchABStatesAction.h"

namespace cmn
{

PluginProcessor::SwitchABStatesAction::SwitchABStatesAction (PluginProcessor& processorToUse)
    : processor (processorToUse)
{
    // Held across all the reads, so that index, slot and contents belong to the same moment.
    const juce::ScopedLock sl (processor.stateLock);

    previousIndex = processor.activeABState;
    previousSlot = &processor.getActiveSlot();
    otherContent = previousIndex == 0 ? processor.abSlotB : processor.abSlotA;
    processor.storeStateToXml (currentState);
}

void PluginProcessor::SwitchABStatesAction::apply (const juce::XmlElement& slotContent,
                                                   const juce::XmlElement& stateToLoad, int newIndex)
{
    {
        const juce::ScopedLock sl (processor.stateLock);
        *previousSlot = slotContent;
    }

    // Not under the lock: setting the parameters calls back into the host.
    processor.restoreStateFromXml (stateToLoad);

    {
        const juce::ScopedLock sl (processor.stateLock);
        processor.activeABState = (uint8_t) newIndex;
    }

    processor.sendActionMessage ("ABSC");
}

bool PluginProcessor::SwitchABStatesAction::perform()
{
    // 1 - previousIndex turns 0 into 1 and 1 into 0.
    apply (currentState, otherContent, 1 - previousIndex);
    return true;
}

bool PluginProcessor::SwitchABStatesAction::undo()
{
    apply (otherContent, currentState, previousIndex);
    return true;
}

} // namespace cmn
