#include "cmn/core/PluginProcessor.h"
#include "cmn/core/PluginConfig.h"
#include "cmn/core/PresetFiles.h"
#include "cmn/core/SafeXml.h"
#include "cmn/core/StateChunk.h"
#include "cmn/core/CopyABStatesAction.h"
#include "cmn/core/SwitchABStatesAction.h"
#include "cmn/ui/FullClientDialog.h"

#include <cmath>

namespace cmn
{

namespace
{
    juce::WeakReference<PluginProcessor>& currentInstanceRef()
    {
        static juce::WeakReference<PluginProcessor> instance;
        return instance;
    }

    bool isApproximatelyEqual (float a, float b) noexcept
    {
        const auto diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::min()
            || diff <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
    }

    juce::NormalisableRange<float> gainPositionRange()
    {
        auto clamp = [] (float, float, float v) { return juce::jlimit (0.0f, 1.0f, v); };
        return { 0.0f, 1.0f, clamp, clamp, clamp };
    }

    std::unique_ptr<juce::AudioParameterFloat> makeGainParameter (const char* id, const char* name,
                                                                  juce::AudioProcessorParameter::Category category)
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name, gainPositionRange(), std::exp (-0.3f),
            juce::AudioParameterFloatAttributes().withLabel ({}).withCategory (category));
    }

    std::unique_ptr<juce::AudioParameterBool> makeBypassParameter()
    {
        return std::make_unique<juce::AudioParameterBool> (
            juce::ParameterID { "bypass", 1 }, "Bypass", false,
            juce::AudioParameterBoolAttributes()
                .withStringFromValueFunction ([] (bool value, int) { return juce::String (value ? "On" : "Off"); })
                .withValueFromStringFunction ([] (const juce::String& text) { return text == "On" || text == "on"; }));
    }
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout (
    const std::function<void (juce::AudioProcessorValueTreeState::ParameterLayout&)>& addEffectParameters)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeGainParameter ("in_level", "Input", juce::AudioProcessorParameter::inputGain));
    layout.add (makeBypassParameter());
    layout.add (makeGainParameter ("out_level", "Output", juce::AudioProcessorParameter::outputGain));

    if (addEffectParameters)
        addEffectParameters (layout);

    return layout;
}

PluginProcessor::PluginProcessor (std::function<void (juce::AudioProcessorValueTreeState::ParameterLayout&)> addEffectParameters)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Stereo In", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Stereo Out", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, "params", createParameterLayout (addEffectParameters)),
      otherState (dummyProcessor, nullptr, "otherState", {}),
      pluginDisplayName (pluginDisplayNameText),
      currentPresetUid (defaultPresetUid),
      defaultState (makeSafeFileName (pluginDisplayNameText))
{
    currentInstanceRef() = this;

    appProperties.setStorageParameters (makePluginConfigOptions ("_plugin", ".cfg"));
    configFile = openUserConfigFile (appProperties);

    createStartupPresetFolder();

    for (const auto& child : parameters.state)
    {
        const auto id = child.getProperty ("id").toString();

        if (id.isEmpty())
            continue;

        parameters.addParameterListener (id, this);
        paramStates.try_emplace (id);
    }

    // The smoothing starts at each parameter's value, so a host that processes before the
    // message thread has run the first update already gets the right sound.
    for (auto& [id, state] : paramStates)
        if (auto* parameter = parameters.getParameter (id))
            state.smoothed.setCurrentAndTargetValue (
                getParameterProcessingValue (id, parameter->convertFrom0to1 (parameter->getValue())));

    // In a plug-in, JUCE's message thread may already be running beside the host's thread, so the
    // first update is triggered only once every record exists.
    for (auto& [id, state] : paramStates)
        parameterChanged (id, 0.0f);

    inLevelState = findParamState ("in_level");
    outLevelState = findParamState ("out_level");
    bypassParameter = parameters.getParameter ("bypass");

    {
        const juce::ScopedLock sl (stateLock);
        storeStateToXml (defaultState);
        abSlotA = defaultState;
        abSlotB = defaultState;
    }

    inputLevelMeasurer = new LevelMeasurer();
    outputLevelMeasurer = new LevelMeasurer();
}

void PluginProcessor::detachFromMessageThread()
{
    // In a plug-in the host may destroy the processor on its own thread while JUCE's message
    // thread is delivering an update or a posted call to it. Holding the message manager lock
    // waits for that delivery to end; afterwards nothing pending can reach this object.
    const juce::MessageManagerLock messageLock;
    cancelPendingUpdate();
    masterReference.clear();
}

PluginProcessor::~PluginProcessor()
{
    detachFromMessageThread();

    if (auto* editor = getActiveEditor())
    {
        editorBeingDeleted (editor);
        delete editor;
    }

    inputLevelMeasurer = nullptr;
    outputLevelMeasurer = nullptr;

    deleteAnalysers();

    configFile = nullptr;
    appProperties.saveIfNeeded();
}

void PluginProcessor::createStartupPresetFolder()
{
    const auto folder = getDefaultPresetFolder();

    if (folder == juce::File() || folder.isDirectory())
        return;

    if (! folder.createDirectory().wasOk())
        return;

    // Handled by the first asynchronous update, which construction triggers anyway: one message
    // fewer in flight while a host may already be destroying the instance on its own thread.
    createdPresetFolder = folder;
    flags["presetFolderCreated"] = true;
}

//==============================================================================
const juce::String PluginProcessor::getName() const
{
    return pluginDisplayNameText;
}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return parameters.getParameter ("bypass");
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::String PluginProcessor::getContactUrl() const
{
    return "https://www.verkano.com/contact/";
}

PluginProcessor* PluginProcessor::getCurrentInstance()
{
    return currentInstanceRef().get();
}

PluginProcessor::ParamState* PluginProcessor::findParamState (const juce::String& id)
{
    auto it = paramStates.find (id);
    return it != paramStates.end() ? &it->second : nullptr;
}

//==============================================================================
float PluginProcessor::getParameterProcessingValue (const juce::String& id, float value)
{
    if (id != "in_level" && id != "out_level")
        return value;

    if (! (value > 0.0f))
        return 0.0f;

    const auto db = 20.0f * std::log (value) + 6.0f;

    if (db <= -100.0f)
        return 0.0f;

    return std::pow (10.0f, db * 0.05f);
}

void PluginProcessor::parameterValueUpdated (const juce::String&, float) {}

void PluginProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (auto* state = findParamState (parameterID))
    {
        state->changed = true;
        triggerAsyncUpdate();
    }
}

void PluginProcessor::finishConstruction()
{
    constructionFinished.store (true, std::memory_order_release);
    triggerAsyncUpdate();
}

void PluginProcessor::handleAsyncUpdate()
{
    // Everything flagged stays flagged; finishConstruction triggers the update again.
    if (! constructionFinished.load (std::memory_order_acquire))
        return;

    if (std::exchange (flags["presetFolderCreated"], false))
        initPresetFolder (createdPresetFolder);

    for (auto& [id, state] : paramStates)
    {
        if (! state.changed.exchange (false))
            continue;

        auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr)
            continue;

        const auto raw = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));

        // A host can hand a parameter anything; a value that is not a number keeps the old target.
        if (! std::isfinite (raw))
            continue;

        const auto processingValue = getParameterProcessingValue (id, raw);

        state.pendingTarget.store (processingValue);
        state.targetPending.store (true, std::memory_order_release);

        {
            const juce::ScopedLock sl (stateLock);
            getActiveSlot().setAttribute (id, (double) parameter->getValue());
        }

        parameterValueUpdated (id, processingValue);
    }
}

void PluginProcessor::applyPendingSmoothingTargets() noexcept
{
    for (auto& [id, state] : paramStates)
    {
        if (! state.targetPending.exchange (false, std::memory_order_acquire))
            continue;

        const auto target = state.pendingTarget.load();

        if (! isApproximatelyEqual (target, state.smoothed.getTargetValue()))
            state.smoothed.setTargetValue (target);
    }
}

//==============================================================================
void PluginProcessor::prepareToPlay (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    createAnalysers (false);

    bypassRamp.reset ((int) std::floor (sampleRate * 0.075));
    bypassRamp.setCurrentAndTargetValue (0.0f);

    applyPendingSmoothingTargets();

    for (auto& [id, state] : paramStates)
        state.smoothed.reset ((int) std::floor (sampleRate * 0.05));

    // Sized here so that steady processing never allocates.
    const int channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    dryBuffer.setSize (channels, juce::jmax (1, newBlockSize), false, true, false);

    {
        const juce::ScopedLock sl (hookLock);
        if (prepareHook)
            prepareHook (sampleRate, blockSize);
    }

    prepareProcessing (sampleRate, blockSize);
    isPrepared = true;
    notifyStateListeners();
}

void PluginProcessor::releaseResources()
{
    releaseProcessing();

    if (inputLevelMeasurer != nullptr)  inputLevelMeasurer->reset();
    if (outputLevelMeasurer != nullptr) outputLevelMeasurer->reset();

    deleteAnalysers();
    isPrepared = false;
    notifyStateListeners();
}

void PluginProcessor::notifyStateListeners()
{
    const juce::ScopedLock sl (stateListenersLock);

    for (int i = stateListeners.size(); --i >= 0;)
        stateListeners.getUnchecked (i)->processorStateChanged();
}

void PluginProcessor::addStateListener (StateListener* listener)
{
    const juce::ScopedLock sl (stateListenersLock);
    stateListeners.addIfNotAlreadyThere (listener);
}

void PluginProcessor::removeStateListener (StateListener* listener)
{
    const juce::ScopedLock sl (stateListenersLock);
    stateListeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void PluginProcessor::applyGain (ParamState* state, juce::AudioBuffer<float>& buffer) noexcept
{
    if (state != nullptr)
        state->smoothed.applyGain (buffer, buffer.getNumSamples());
}

void PluginProcessor::crossfadeWithDry (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! bypassRamp.isSmoothing())
        return;

    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    auto* const* dry = dryBuffer.getArrayOfReadPointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto wet = bypassRamp.getNextValue();

        for (int j = 0; j < numChannels; ++j)
            channels[j][i] = (1.0f - wet) * dry[j][i] + wet * channels[j][i];
    }
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    hostBypassed = true;
    processBlock (buffer, midi);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numInputs = getTotalNumInputChannels();
    const int numSamples = buffer.getNumSamples();

    for (int channel = numInputs; channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    applyPendingSmoothingTargets();

    {
        const juce::ScopedLock sl (hookLock);
        if (preProcessHook)
            preProcessHook (buffer);
    }

    if (dryBuffer.getNumChannels() != buffer.getNumChannels() || dryBuffer.getNumSamples() != numSamples)
        dryBuffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);

    applyGain (inLevelState, buffer);

    for (int channel = 0; channel < dryBuffer.getNumChannels(); ++channel)
    {
        if (channel < numInputs && channel < buffer.getNumChannels())
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);
        else
            dryBuffer.clear (channel, 0, numSamples);
    }

    bypassRamp.setTargetValue (bypassParameter != nullptr && bypassParameter->getValue() > 0.5f ? 0.0f : 1.0f);

    if (bypassRamp.getCurrentValue() > 0.0f && ! hostBypassed)
        processEffect (buffer, midi);
    else
        processEffectBypassed (buffer, midi);

    crossfadeWithDry (buffer);
    applyGain (outLevelState, buffer);

    if (inputLevelMeasurer != nullptr)  inputLevelMeasurer->measureBlock (dryBuffer, dryBuffer.getNumSamples());
    if (outputLevelMeasurer != nullptr) outputLevelMeasurer->measureBlock (buffer, numSamples);

    pushAnalyserSamples (dryBuffer, buffer);

    hostBypassed = false;
}

//==============================================================================
void PluginProcessor::createAnalysers (bool keepExisting)
{
    const int flags = getAnalyserFlags();
    std::unique_ptr<FftAnalyser<float>> oldInput, oldOutput;

    if (! keepExisting && flags != 0)
    {
        // Built outside the lock: the audio thread only ever waits for the pointer swap.
        std::unique_ptr<FftAnalyser<float>> newInput, newOutput;

        if ((flags & FftAnalyser<float>::inputAnalyserFlag) != 0)
            newInput = std::make_unique<FftAnalyser<float>> (flags, sampleRate);

        if ((flags & FftAnalyser<float>::outputAnalyserFlag) != 0)
            newOutput = std::make_unique<FftAnalyser<float>> (flags, sampleRate);

        const juce::ScopedLock sl (analyserLock);

        if (newInput != nullptr)  { oldInput = std::move (inputAnalyser);   inputAnalyser = std::move (newInput); }
        if (newOutput != nullptr) { oldOutput = std::move (outputAnalyser); outputAnalyser = std::move (newOutput); }
    }

    {
        const juce::ScopedLock sl (analyserLock);

        for (auto* analyser : { inputAnalyser.get(), outputAnalyser.get() })
            if (analyser != nullptr)
                analyser->prepare (sampleRate, blockSize);
    }

    for (auto* old : { oldInput.get(), oldOutput.get() })
        if (old != nullptr)
            old->stopThread (1000);
}

void PluginProcessor::deleteAnalysers()
{
    std::unique_ptr<FftAnalyser<float>> oldInput, oldOutput;

    {
        const juce::ScopedLock sl (analyserLock);
        oldInput = std::move (inputAnalyser);
        oldOutput = std::move (outputAnalyser);
    }

    // Nobody can reach them any more, so stopping the threads need not hold up the audio thread.
    for (auto* old : { oldInput.get(), oldOutput.get() })
        if (old != nullptr)
            old->stopThread (1000);
}

void PluginProcessor::pushAnalyserSamples (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    // The audio thread never waits for the message thread here: when an analyser is being
    // replaced, this block simply is not analysed.
    const juce::ScopedTryLock sl (analyserLock);

    if (! sl.isLocked())
        return;

    if (inputAnalyser != nullptr)
        inputAnalyser->pushSamples (input, input.getNumChannels());

    if (outputAnalyser != nullptr)
        outputAnalyser->pushSamples (output, output.getNumChannels());
}

bool PluginProcessor::hasNewAnalyserData()
{
    const juce::ScopedLock sl (analyserLock);

    if (inputAnalyser != nullptr && inputAnalyser->newDataFlag.exchange (false))
        return true;

    return outputAnalyser != nullptr && outputAnalyser->newDataFlag.exchange (false);
}

float PluginProcessor::getAnalyserLevel (bool input)
{
    const juce::ScopedLock sl (analyserLock);
    auto* analyser = input ? inputAnalyser.get() : outputAnalyser.get();

    if (analyser != nullptr
        && (analyser->analysisFlags & (FftAnalyser<float>::levelRmsFlag | FftAnalyser<float>::levelPeakFlag)) != 0)
        return analyser->levelDb.load();

    return -100.0f;
}

bool PluginProcessor::getAnalyserPath (juce::Path& path, juce::Rectangle<float> bounds, float cornerSize, bool input)
{
    // Called from the render thread: rather than wait while an analyser is replaced, skip
    // this frame and keep the last curve.
    const juce::ScopedTryLock sl (analyserLock);

    if (! sl.isLocked())
        return false;

    path.clear();
    auto* analyser = input ? inputAnalyser.get() : outputAnalyser.get();

    if (analyser != nullptr && ! gridFrequencies.empty())
        analyser->createSpectrumPath (path, bounds, cornerSize, gridFrequencies.front(),
                                      gridFrequencies.back(), -96.0, 12.0);

    return true;
}

//==============================================================================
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
        return diff <= (double) std::numeric_limits<float>::min()
            || diff <= (double) std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (stored), std::abs (current));
    }
}

void PluginProcessor::updateStateTree (bool)
{
    // copyState flushes the parameter values into the tree under the tree's own lock.
    juce::ignoreUnused (parameters.copyState());
}

void PluginProcessor::storeStateToXml (juce::XmlElement& e)
{
    const juce::ScopedLock sl (stateLock);

    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            e.setAttribute (withId->paramID, (double) parameter->getValue());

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

            if (! parseFiniteNumber (e.getStringAttribute (withId->paramID), stored)
                 || ! areValuesEqual (stored, (double) parameter->getValue()))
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

    undoManager.clearUndoHistory();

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

    undoManager.clearUndoHistory();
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
        editorSize.width = width;
        editorSize.height = height;
        readPanelCoordinate (side, "ctrl.x", controlPanelPosition.x);
        readPanelCoordinate (side, "ctrl.y", controlPanelPosition.y);
        controlPanelCollapsed = collapsed;
        activeABState = bActive ? 1 : 0;
    }

    if (setStateHook)
        setStateHook (side);
}

//==============================================================================
bool PluginProcessor::areABStatesEqual()
{
    const juce::ScopedLock sl (stateLock);
    return abSlotA.isEquivalentTo (&abSlotB, true);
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
// Dialogs open as overlays inside the active editor.
bool PluginProcessor::showDialogInEditor (const juce::String& title, juce::Component* content, bool flagA, bool flagB)
{
    auto* editor = getActiveEditor();

    if (editor == nullptr)
        return false;

    FullClientDialog::show (editor, title, content, flagA, flagB, 0.25f);
    return true;
}

void PluginProcessor::showQuestionAsync (const juce::String& text, std::function<void (int)> callback,
                                         const juce::String& buttonText)
{
    if (text.isEmpty())
        return;

    juce::MessageManager::callAsync ([text, callback = std::move (callback), buttonText]() mutable
    {
        FullClientDialog::MessageBox::showWithCancel (text, std::move (callback), buttonText);
    });
}

void PluginProcessor::showMessageAsync (const juce::String& text, std::function<void (int)> callback)
{
    if (text.isEmpty())
        return;

    juce::MessageManager::callAsync ([text, callback = std::move (callback)]() mutable
    {
        FullClientDialog::MessageBox::show (text, std::move (callback), "OK");
    });
}

} // namespace cmn
