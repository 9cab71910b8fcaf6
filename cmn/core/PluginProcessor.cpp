#include "cmn/core/PluginProcessor.h"
#include "cmn/core/PluginConfig.h"
#include "cmn/core/PresetFiles.h"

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
      defaultState (makeSafeFileName (pluginDisplayNameText)),
      currentPresetUid (defaultPresetUid)
{
    currentInstanceRef() = this;

    appProperties.setStorageParameters (makePluginConfigOptions ("_plugin", ".cfg"));
    configFile = appProperties.getUserSettings();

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

void PluginProcessor::prepareForDestruction()
{
    closeActiveEditor();

    // A host may destroy the processor on any thread, even while its message thread waits for
    // that thread, so the message-manager lock is no option here. Detaching waits only for an
    // update that is running right now; afterwards no update reaches this object.
    detachAsyncUpdates();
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

} // namespace cmn
