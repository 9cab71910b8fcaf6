#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <functional>
#include <map>

#include "cmn/core/DummyProcessor.h"
#include "cmn/core/FlaggedAsyncUpdater.h"
#include "cmn/core/LevelMeasurer.h"
#include "cmn/spectrum/FftAnalyser.h"

namespace cmn
{

/** The frame's processor base: parameters and their smoothing, input and output gain, bypass
    crossfade, level meters, analysers, A/B states with undo, state save and restore and the
    configuration file. An effect derives from it and fills in the processing hooks. */
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public FlaggedAsyncUpdater,
                        public juce::ActionBroadcaster,
                        public juce::Timer
{
public:
    using SmoothedFloat = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    /** Change flag and smoothing of one parameter. The smoothing belongs to the audio thread;
        the message thread hands it new targets through pendingTarget. */
    struct ParamState
    {
        std::atomic<bool> changed { false };
        SmoothedFloat smoothed;
        std::atomic<float> pendingTarget { 0.0f };
        std::atomic<bool> targetPending { false };
    };

    class CopyABStatesAction;
    class SwitchABStatesAction;

    /** A listener told when the processor is prepared or released. */
    struct StateListener
    {
        virtual ~StateListener() = default;
        virtual void processorStateChanged() = 0;
    };

    /** The editor's stored size. A width or height that is not positive means no size is stored:
        the editor then opens at its own default size. */
    struct EditorSize
    {
        int width = -1, height = -1;

        bool isStored() const noexcept      { return width > 0 && height > 0; }
    };

    /** The analysers the frame asks for unless an effect says otherwise: the output analyser,
        with its spectrum. */
    static constexpr int defaultAnalyserFlags = FftAnalyser<float>::outputAnalyserFlag
                                              | FftAnalyser<float>::spectrumFlag;

    explicit PluginProcessor (std::function<void (juce::AudioProcessorValueTreeState::ParameterLayout&)> addEffectParameters = {});
    ~PluginProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double newSampleRate, int newBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override    { return 0.0; }
    bool acceptsMidi() const override               { return false; }
    bool producesMidi() const override              { return false; }
    bool isMidiEffect() const override              { return false; }
    void reset() override                           { resetProcessing(); }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override                 { return true; }
    int getNumPrograms() override                   { return 1; }
    int getCurrentProgram() override                { return 0; }
    void setCurrentProgram (int) override           {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    virtual void prepareProcessing (double newSampleRate, int newBlockSize) = 0;
    virtual void releaseProcessing() = 0;
    virtual void resetProcessing() {}
    virtual void processEffect (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    virtual void processEffectBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
    virtual void parameterValueUpdated (const juce::String& id, float processingValue);
    virtual float getParameterProcessingValue (const juce::String& id, float value);
    virtual void createAnalysers (bool keepExisting);
    virtual void deleteAnalysers();
    virtual juce::String getPluginDisplayName() const   { return pluginDisplayName; }
    virtual bool showDialogInEditor (const juce::String& title, juce::Component* content, bool flagA, bool flagB);
    virtual void showQuestionAsync (const juce::String& text, std::function<void (int)> callback, const juce::String& buttonText);
    virtual void showMessageAsync (const juce::String& text, std::function<void (int)> callback);
    virtual int getIconResourceId() = 0;
    virtual juce::String getPresetFileExtension() = 0;
    virtual void initPresetFolder (const juce::File& folder) = 0;
    virtual juce::String getContactUrl() const;
    virtual void updateStateTree (bool);
    virtual void storeStateToXml (juce::XmlElement& e);
    virtual void restoreStateFromXml (const juce::XmlElement& e);
    virtual bool isStateEqualToXml (const juce::XmlElement& e);
    virtual juce::XmlElement* getDefaultStateXml()      { return &defaultState; }
    virtual int getAnalyserFlags() const                { return defaultAnalyserFlags; }

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void timerCallback() override {}

    //==============================================================================
    /** 0 while the A slot is active, 1 while the B slot is. */
    int getCurrentABState() const;
    bool areABStatesEqual();
    bool syncABStates();

    /** Each toggles to the other slot, whichever is active, as one undoable step named after the
        slot asked for: call switchToAState only while B is active, switchToBState only while A is. */
    bool switchToAState();
    bool switchToBState();
    juce::UndoManager& getUndoManager()                 { return undoManager; }
    bool undo()                                         { return undoManager.undo(); }
    bool redo()                                         { return undoManager.redo(); }
    bool canUndo() const                                { return undoManager.canUndo(); }
    bool canRedo() const                                { return undoManager.canRedo(); }
    void clearUndoHistory()                             { undoManager.clearUndoHistory(); }

    LevelMeasurer* getInputLevelMeasurer() const        { return inputLevelMeasurer.get(); }
    LevelMeasurer* getOutputLevelMeasurer() const       { return outputLevelMeasurer.get(); }
    juce::PropertiesFile* getConfigFile() const         { return configFile; }

    // The side values the editor stores and the state chunk carries. Each takes stateLock, as a
    // host may save or restore the state on its own thread meanwhile.
    juce::String getCurrentPresetUid() const;
    void setCurrentPresetUid (const juce::String& uid);
    EditorSize getEditorSize() const;
    /** A width or height that is not positive stores no size. */
    void setEditorSize (int width, int height);
    juce::Point<float> getControlPanelPosition() const;
    void setControlPanelPosition (juce::Point<float> position);
    bool isControlPanelCollapsed() const;
    void setControlPanelCollapsed (bool collapsed);

    /** A copy of slot A (index 0) or slot B (index 1). */
    juce::XmlElement getABSlot (int index) const;
    void setABSlot (int index, const juce::XmlElement& content);

    bool hasNewAnalyserData();
    float getAnalyserLevel (bool input);
    bool getAnalyserPath (juce::Path& path, juce::Rectangle<float> bounds, float cornerSize, bool input);
    void pushAnalyserSamples (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output);

    void addStateListener (StateListener* listener);
    void removeStateListener (StateListener* listener);

    static PluginProcessor* getCurrentInstance();

    /** The smoothing record of a parameter, or null for an unknown id. */
    ParamState* findParamState (const juce::String& id);

    //==============================================================================
    std::function<void (juce::XmlElement&)> setStateHook, getStateHook;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    DummyProcessor dummyProcessor;
    juce::AudioProcessorValueTreeState otherState;
    std::vector<float> gridFrequencies { 20.0f, 40.0f, 80.0f, 160.0f, 320.0f, 640.0f, 1250.0f,
                                         2500.0f, 5000.0f, 10000.0f, 20000.0f };

    const juce::String pluginIdentifier { "com.verkano.copperhaze" };
    const juce::String pluginDisplayName;

    static juce::AudioProcessorValueTreeState::ParameterLayout
        createParameterLayout (const std::function<void (juce::AudioProcessorValueTreeState::ParameterLayout&)>& addEffectParameters);

protected:
    /** Closes the editor and detaches the processor from the message thread, from any thread and
        without the message-manager lock. The most derived destructor calls it first, while every
        part of the object still exists: an editor's teardown and a running update both reach the
        effect's overrides. */
    void prepareForDestruction();

    /** The most derived constructor calls this last. In a plug-in JUCE's message thread runs
        beside the host's thread, so the update that construction triggers could otherwise reach
        the effect's overrides before the effect exists; until then it waits. */
    void finishConstruction();

    double sampleRate = 44100.0;
    int blockSize = 1024;
    juce::AudioBuffer<float> dryBuffer;

    std::unique_ptr<FftAnalyser<float>> inputAnalyser, outputAnalyser;
    juce::CriticalSection analyserLock;

    SmoothedFloat bypassRamp;

    juce::CriticalSection hookLock;
    std::function<void (juce::AudioBuffer<float>&)> preProcessHook;
    std::function<void (double, int)> prepareHook;

    std::map<juce::String, ParamState> paramStates;

    juce::XmlElement defaultState;
    juce::ApplicationProperties appProperties;
    juce::PropertiesFile* configFile = nullptr;

    juce::File createdPresetFolder;   // set when construction had to create the preset folder
    std::atomic<bool> constructionFinished { false };
    bool hostBypassed = false;
    bool isPrepared = false;

private:
    void applyPendingSmoothingTargets() noexcept;
    void applyGain (ParamState* state, juce::AudioBuffer<float>& buffer) noexcept;
    void crossfadeWithDry (juce::AudioBuffer<float>& buffer) noexcept;
    void notifyStateListeners();
    void createStartupPresetFolder();
    void closeActiveEditor();
    /** Callers hold stateLock. */
    juce::XmlElement& getActiveSlot()                    { return activeABState == 0 ? abSlotA : abSlotB; }
    void restoreSideState (juce::XmlElement& side);

    LevelMeasurer::Ptr inputLevelMeasurer, outputLevelMeasurer;
    ParamState* inLevelState = nullptr;
    ParamState* outLevelState = nullptr;
    juce::RangedAudioParameter* bypassParameter = nullptr;

    /** Guards the A/B slots and the side values below against a host thread saving or restoring
        the state while the message thread updates them; outside this class they are reachable
        only through the accessors above, which take it. */
    juce::CriticalSection stateLock;
    juce::XmlElement abSlotA { "ab_state" }, abSlotB { "ab_state" };
    uint8_t activeABState = 0;
    EditorSize editorSize;
    juce::Point<float> controlPanelPosition { 0.5f, 0.0f };
    bool controlPanelCollapsed = false;
    juce::String currentPresetUid;

    // Told on the host's thread from prepareToPlay and releaseResources: the array's own lock
    // keeps adding and removing safe from any other thread meanwhile.
    juce::ListenerList<StateListener, juce::Array<StateListener*, juce::CriticalSection>> stateListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

} // namespace cmn
