#include "cmn/core/PluginProcessor.h"
#include "cmn/core/PluginConfig.h"
#include "cmn/core/PresetFiles.h"
#include "cmn/core/TwoStateParameter.h"

#include <cmath>

namespace cmn
{

namespace
{
    // The thread the updates run on: the message thread, of which the plug-in has one.
    std::atomic<juce::Thread::ThreadID> updatingThreadId { nullptr };
}


namespace
{
    /** The most recently constructed processor. Hosts construct instances on whatever thread
        they like, so writes and reads go through a lock; the reference turns null once its
        processor is destroyed. */
    class CurrentInstance
    {
    public:
        CurrentInstance& operator= (PluginProcessor* processor)
        {
            const juce::ScopedLock sl (lock);
            instance = processor;
            return *this;
        }

        PluginProcessor* get() const
        {
            const juce::ScopedLock sl (lock);
            return instance.get();
        }

        /** A processor being destroyed stops being the current one before its weak references
            are cleared, so no reader meets that clearing half done. */
        void forget (PluginProcessor* processor)
        {
            const juce::ScopedLock sl (lock);

            if (instance.get() == processor)
                instance = nullptr;
        }

    private:
        juce::CriticalSection lock;
        juce::WeakReference<PluginProcessor> instance;
    };

    CurrentInstance& currentInstanceRef()
    {
        static CurrentInstance instance;
        return instance;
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

    std::unique_ptr<TwoStateParameter> makeBypassParameter()
    {
        return std::make_unique<TwoStateParameter> (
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
      parameters (*this, nullptr, "params", createParameterLayout (addEffectParameters)),
      otherState (dummyProcessor, nullptr, "otherState", {}),
      pluginDisplayName (pluginDisplayNameText),
      defaultState (makeSafeFileName (pluginDisplayNameText)),
      currentPresetUid (defaultPresetUid)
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
        paramStates.try_emplace (id).first->second.parameter = parameters.getParameter (id);
    }

    // The smoothing starts at each parameter's value, so a host that processes before the
    // message thread has run the first update already gets the right sound.
    for (auto& [id, state] : paramStates)
        if (state.parameter != nullptr)
            state.startAt (getParameterProcessingValue (id, state.parameter->convertFrom0to1 (state.parameter->getValue())));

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

void PluginProcessor::prepareForDestruction()
{
    closeActiveEditor();

    // A host may destroy the processor on any thread, even while its message thread waits for
    // that thread, so the message-manager lock is no option here. Detaching waits only for an
    // update that is running right now; afterwards no update reaches this object.
    detachAsyncUpdates();
    currentInstanceRef().forget (this);
    masterReference.clear();
}

void PluginProcessor::closeActiveEditor()
{
    auto* editor = getActiveEditor();

    if (editor == nullptr)
        return;

    // Hosts close the editor on their message thread before they destroy the processor. A host
    // that leaves it open and destroys elsewhere gets it deleted under the message-manager lock,
    // as components must be.
    const juce::MessageManagerLock messageLock;
    editorBeingDeleted (editor);
    delete editor;
}

PluginProcessor::~PluginProcessor()
{
    prepareForDestruction();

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

void PluginProcessor::ParamState::startAt (float processingValue) noexcept
{
    smoothed.setCurrentAndTargetValue (processingValue);
    followedValue = parameter != nullptr ? parameter->getValue() : 0.0f;
}

void PluginProcessor::parameterChanged (const juce::String& parameterID, float)
{
    auto* state = findParamState (parameterID);

    if (state == nullptr)
        return;

    state->markChanged();

    // Posting a message allocates and locks, so only the message thread itself does it (an
    // editor's control answers at once). A host's thread, the audio thread above all, only
    // raises a flag that the message thread polls; the DSP never waits for either. The
    // message thread is recognised by the id its updates leave, not by asking the message
    // manager, which takes a mutex to answer.
    if (juce::Thread::getCurrentThreadId() == updatingThreadId.load (std::memory_order_relaxed))
        triggerAsyncUpdate();
    else
        markUpdateDue();
}

void PluginProcessor::finishConstruction()
{
    constructionFinished.store (true, std::memory_order_release);
    triggerAsyncUpdate();
}

void PluginProcessor::clearUndoHistoryOnMessageThread()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        undoManager.clearUndoHistory();
        return;
    }

    undoHistoryClearPending.store (true, std::memory_order_release);
    triggerAsyncUpdate();
}

bool PluginProcessor::mayPollRest()
{
    return getActiveEditor() == nullptr;
}

void PluginProcessor::handleAsyncUpdate()
{
    updatingThreadId.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    // Everything flagged stays flagged; finishConstruction triggers the update again.
    if (! constructionFinished.load (std::memory_order_acquire))
        return;

    if (! pollingStarted)
    {
        // How soon the message thread takes up changes made on other threads: the A/B slot and
        // parameterValueUpdated follow within this time; the sound does not depend on it, and a
        // save writes the active slot from the parameters themselves. With no editor open and
        // nothing changing, the poll rests at a few wake-ups a second.
        constexpr int pollIntervalMs = 20, restingPollIntervalMs = 320;
        startPolling (pollIntervalMs, restingPollIntervalMs);
        pollingStarted = true;
    }

    if (std::exchange (flags["presetFolderCreated"], false))
    {
        initPresetFolder (createdPresetFolder);

        // An editor opened before this update listed the folder while it was still empty.
        sendActionMessage (presetTreeChangedMessage);
    }

    if (undoHistoryClearPending.exchange (false, std::memory_order_acq_rel))
        undoManager.clearUndoHistory();

    bool slotsChanged = abSlotsRestored.exchange (false, std::memory_order_acq_rel);

    for (auto& [id, state] : paramStates)
    {
        if (! state.takeChange())
            continue;

        auto* parameter = state.parameter;

        if (parameter == nullptr)
            continue;

        const auto raw = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));

        // A host can hand a parameter anything; a value that is not a number keeps the old target.
        if (! std::isfinite (raw))
            continue;

        // The smoothing follows the parameter by itself at the start of each block; here only
        // the message thread's own duties remain.
        const auto processingValue = getParameterProcessingValue (id, raw);

        {
            const juce::ScopedLock sl (stateLock);
            getActiveSlot().setAttribute (id, (double) parameter->getValue());
        }

        slotsChanged = true;
        parameterValueUpdated (id, processingValue);
    }

    // Whether A equals B may have changed without an undoable step: listeners compare again.
    if (slotsChanged)
        sendActionMessage (abSlotsChangedMessage);
}

} // namespace cmn
