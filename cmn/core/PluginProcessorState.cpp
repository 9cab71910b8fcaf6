// The processor's state: the host's chunk, the flat state element shared by presets and the
// A/B slots, and the A/B operations.
#include "cmn/core/PluginProcessor.h"
#include "cmn/core/PresetFiles.h"
#include "cmn/core/SafeXml.h"
#include "cmn/core/StateChunk.h"
#include "cmn/core/CopyABStatesAction.h"
#include "cmn/core/SwitchABStatesAction.h"
#include "cmn/core/ParameterGestureAction.h"

#include <cmath>

namespace cmn
{

namespace
{
    /** Values of a chunk's parameter tree that would put a parameter out of its range: a
        value that is no finite number keeps the parameter's current value, a finite one
        outside the range is clamped to it. Sound values are left as they are written. */
    void makeParameterTreeSafe (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
    {
        for (auto child : tree)
        {
            auto* parameter = parameters.getParameter (child.getProperty ("id").toString());

            if (parameter == nullptr || ! child.hasProperty ("value"))
                continue;

            const auto& range = parameter->getNormalisableRange();
            double value = 0.0;

            if (! parseFiniteNumber (child.getProperty ("value").toString(), value))
                child.setProperty ("value", parameter->convertFrom0to1 (parameter->getValue()), nullptr);
            else if (value < range.start || value > range.end)
                child.setProperty ("value", juce::jlimit ((double) range.start, (double) range.end, value), nullptr);
        }
    }

    /** An editor dimension from the side state: -1 (none stored) when missing, not a number or
        negative, and never more than any screen could show. */
    int readEditorDimension (const juce::XmlElement& side, const char* name)
    {
        constexpr double largestDimension = 32768.0;
        double value = 0.0;

        if (! parseFiniteNumber (side.getStringAttribute (name), value) || value < 0.0)
            return -1;

        return (int) juce::jmin (value, largestDimension);
    }

    /** A control-panel coordinate (a fraction of the panel area) when it is a finite number. */
    bool readPanelCoordinate (const juce::XmlElement& side, const char* name, float& coordinate)
    {
        double value = 0.0;

        if (! parseFiniteNumber (side.getStringAttribute (name), value))
            return false;

        coordinate = (float) juce::jlimit (0.0, 1.0, value);
        return true;
    }

    /** The chunk's child elements by position; text between them is no child. */
    juce::Array<juce::XmlElement*> getChildElementsByPosition (juce::XmlElement& element)
    {
        juce::Array<juce::XmlElement*> children;

        for (auto* child : element.getChildIterator())
            if (! child->isTextElement())
                children.add (child);

        return children;
    }

    /** A slot is a flat element: text between its children means nothing, and JUCE's single-line
        writer cannot write text followed by an element that has children of its own. */
    void removeTextElements (juce::XmlElement& element)
    {
        element.deleteAllTextElements();

        for (auto* child : element.getChildIterator())
            removeTextElements (*child);
    }

    /** Both values are finite here: a stored value that is no finite number never compares equal. */
    bool areValuesEqual (double stored, double current) noexcept
    {
        const auto diff = std::abs (stored - current);
        return diff <= (double) std::numeric_limits<float>::min() || diff <= (double) std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (stored), std::abs (current));
    }
}

void PluginProcessor::updateStateTree (bool)
{
    // copyState flushes the parameter values into the tree under the tree's own lock.
    juce::ignoreUnused (parameters.copyState());
}

void PluginProcessor::storeParameterValues (juce::XmlElement& e)
{
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            e.setAttribute (withId->paramID, (double) parameter->getValue());
}

void PluginProcessor::storeStateToXml (juce::XmlElement& e)
{
    const juce::ScopedLock sl (stateLock);
    storeParameterValues (e);
    e.setAttribute ("uid", currentPresetUid);
}

void PluginProcessor::restoreStateFromXml (const juce::XmlElement& e)
{
    for (auto* parameter : getParameters())
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            // A slot or preset file may hold anything: what is no finite number keeps the
            // current value, and the rest is clamped to the normalised range.
            double value = parameter->getValue();

            if (parseFiniteNumber (e.getStringAttribute (withId->paramID), value))
                value = juce::jlimit (0.0, 1.0, value);

            parameter->setValueNotifyingHost ((float) value);
        }
    }

    const auto uid = e.getStringAttribute ("uid");

    if (uid.isNotEmpty())
        setCurrentPresetUid (uid);
}

bool PluginProcessor::isStateEqualToXml (const juce::XmlElement& e)
{
    for (auto* parameter : getParameters())
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            if (! e.hasAttribute (withId->paramID))
                return false;

            double stored = 0.0;

            if (! parseFiniteNumber (e.getStringAttribute (withId->paramID), stored) || ! areValuesEqual (stored, (double) parameter->getValue()))
                return false;
        }
    }

    return true;
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state ("state");

    auto params = parameters.copyState().createXml();
    state.addChildElement (params != nullptr ? params.release() : new juce::XmlElement ("params"));

    auto side = otherState.copyState().createXml();

    if (side == nullptr)
        side = std::make_unique<juce::XmlElement> ("otherState");

    std::unique_ptr<juce::XmlElement> slotA, slotB;

    {
        const juce::ScopedLock sl (stateLock);
        side->setAttribute ("preset_uid", currentPresetUid);
        side->setAttribute ("wnd.x", editorSize.width);
        side->setAttribute ("wnd.y", editorSize.height);
        side->setAttribute ("ctrl.x", (double) controlPanelPosition.x);
        side->setAttribute ("ctrl.y", (double) controlPanelPosition.y);
        side->setAttribute ("ctrl.min", controlPanelCollapsed ? 1 : 0);
        side->setAttribute ("b_state", (int) activeABState);
        slotA = std::make_unique<juce::XmlElement> (abSlotA);
        slotB = std::make_unique<juce::XmlElement> (abSlotB);

        // The active slot takes up the parameters at the message thread's next poll; a save
        // made before it holds the values in effect all the same.
        storeParameterValues (activeABState == 0 ? *slotA : *slotB);
    }

    if (getStateHook)
        getStateHook (*side);

    state.addChildElement (side.release());
    state.addChildElement (slotA.release());
    state.addChildElement (slotB.release());

    writeStateChunk (state, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = readStateChunk (data, sizeInBytes);

    // Anything but a valid chunk changes nothing, not even the undo history.
    if (state == nullptr || state->getTagName() != "state")
        return;

    clearUndoHistoryOnMessageThread();

    const auto children = getChildElementsByPosition (*state);

    if (auto* params = children[0])
    {
        auto tree = juce::ValueTree::fromXml (*params);
        makeParameterTreeSafe (tree, parameters);
        parameters.replaceState (tree);
    }

    if (auto* side = children[1])
        restoreSideState (*side);

    for (auto* slot : { children[2], children[3] })
        if (slot != nullptr)
            removeTextElements (*slot);

    {
        const juce::ScopedLock sl (stateLock);

        if (auto* slot = children[2])
            abSlotA = *slot;

        if (auto* slot = children[3])
            abSlotB = *slot;
    }

    // Slots and the active one may change with no parameter moving: the update says so itself,
    // rather than leaving the editor to learn of it from the undo history's clearing below.
    abSlotsRestored.store (true, std::memory_order_release);
    markUpdateDue();

    clearUndoHistoryOnMessageThread();
}

void PluginProcessor::restoreSideState (juce::XmlElement& side)
{
    const auto uid = side.getStringAttribute ("preset_uid");
    const auto width = readEditorDimension (side, "wnd.x");
    const auto height = readEditorDimension (side, "wnd.y");
    const auto collapsed = side.getBoolAttribute ("ctrl.min");
    const auto bActive = side.getBoolAttribute ("b_state");

    {
        const juce::ScopedLock sl (stateLock);
        currentPresetUid = uid;
        setEditorSize (width, height);
        readPanelCoordinate (side, "ctrl.x", controlPanelPosition.x);
        readPanelCoordinate (side, "ctrl.y", controlPanelPosition.y);
        controlPanelCollapsed = collapsed;
        activeABState = bActive ? 1 : 0;
    }

    if (setStateHook)
        setStateHook (side);
}

juce::String PluginProcessor::getCurrentPresetUid() const
{
    const juce::ScopedLock sl (stateLock);
    return currentPresetUid;
}

void PluginProcessor::setCurrentPresetUid (const juce::String& uid)
{
    const juce::ScopedLock sl (stateLock);
    currentPresetUid = uid;
}

void PluginProcessor::rememberPresetName (const juce::String& uid, const juce::String& name)
{
    const juce::ScopedLock sl (stateLock);
    rememberedNameUid = uid;
    rememberedName = name;
}

juce::String PluginProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock sl (stateLock);
    return rememberedNameUid == currentPresetUid ? rememberedName : juce::String();
}

PluginProcessor::EditorSize PluginProcessor::getEditorSize() const
{
    const juce::ScopedLock sl (stateLock);
    return editorSize;
}

void PluginProcessor::setEditorSize (int width, int height)
{
    const EditorSize size { width, height };
    const juce::ScopedLock sl (stateLock);
    editorSize = size.isStored() ? size : EditorSize();
}

juce::Point<float> PluginProcessor::getControlPanelPosition() const
{
    const juce::ScopedLock sl (stateLock);
    return controlPanelPosition;
}

void PluginProcessor::setControlPanelPosition (juce::Point<float> position)
{
    const juce::ScopedLock sl (stateLock);
    controlPanelPosition = position;
}

bool PluginProcessor::isControlPanelCollapsed() const
{
    const juce::ScopedLock sl (stateLock);
    return controlPanelCollapsed;
}

void PluginProcessor::setControlPanelCollapsed (bool collapsed)
{
    const juce::ScopedLock sl (stateLock);
    controlPanelCollapsed = collapsed;
}

//==============================================================================
bool PluginProcessor::areABStatesEqual()
{
    // A slot's tag only tells where its content came from (the default state, a switch, a
    // closing editor, a chunk), and nothing reads it: two slots holding the same values are the
    // same state whatever their tags, or Sync would be offered for equal states.
    const juce::ScopedLock sl (stateLock);
    juce::XmlElement slotB (abSlotB);
    slotB.setTagName (abSlotA.getTagName());
    return abSlotA.isEquivalentTo (&slotB, true);
}

int PluginProcessor::getCurrentABState() const
{
    const juce::ScopedLock sl (stateLock);
    return activeABState;
}

juce::XmlElement PluginProcessor::getABSlot (int index) const
{
    const juce::ScopedLock sl (stateLock);
    return index == 0 ? abSlotA : abSlotB;
}

void PluginProcessor::setABSlot (int index, const juce::XmlElement& content)
{
    const juce::ScopedLock sl (stateLock);
    (index == 0 ? abSlotA : abSlotB) = content;
}

bool PluginProcessor::syncABStates()
{
    undoManager.beginNewTransaction ("sync_state");
    undoManager.perform (new CopyABStatesAction (*this));
    return true;
}

bool PluginProcessor::switchToAState()
{
    undoManager.beginNewTransaction ("a_state");
    undoManager.perform (new SwitchABStatesAction (*this));
    return true;
}

bool PluginProcessor::switchToBState()
{
    undoManager.beginNewTransaction ("b_state");
    undoManager.perform (new SwitchABStatesAction (*this));
    return true;
}

//==============================================================================
void PluginProcessor::beginParameterGesture (const juce::String& parameterID)
{
    if (auto* parameter = parameters.getParameter (parameterID))
        gestureStartValues[parameterID] = parameter->getValue();
}

void PluginProcessor::endParameterGesture (const juce::String& parameterID)
{
    const auto start = gestureStartValues.find (parameterID);
    auto* parameter = parameters.getParameter (parameterID);

    if (start == gestureStartValues.end() || parameter == nullptr)
        return;

    const auto before = start->second;
    const auto after = parameter->getValue();
    gestureStartValues.erase (start);

    if (before == after)
        return;

    undoManager.beginNewTransaction (parameter->getName (64));
    undoManager.perform (new ParameterGestureAction (*parameter, before, after));
}

} // namespace cmn
