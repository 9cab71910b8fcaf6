#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <functional>
#include <map>

#include "cmn/core/DummyProcessor.h"
#include "cmn/core/FlaggedAsyncUpdater.h"
#include "cmn/core/LevelMeasurer.h"
#include "cmn/core/SmoothedFloat.h"
#include "cmn/spectrum/FftAnalyser.h"
#include "cmn/core/FullClientDialogOptions.h"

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
    using SmoothedFloat = cmn::SmoothedFloat;

    /** One parameter on its way from the host to the DSP. The path, and the thread of each step:

        1. host or editor    sets the parameter; its value is an atomic      any thread
                             in the tree "params"
        2. parameterChanged  markChanged(); triggers the update when on     the setting thread,
                             the message thread, else only raises a flag    the audio thread too
                             (markUpdateDue) that a message-thread poll
                             picks up (nothing posted, nothing allocated)
        3. handleAsyncUpdate takeChange(): the active A/B slot and          message thread
                             parameterValueUpdated; the sound never
                             waits for this step
        4. each block start  followParameters(): takeNewValue() reads the   audio thread
           and prepareToPlay atomic value; a new one becomes the
                             smoothing's target (setTarget)
        5. the stages        smoothed.getNextValue() per sample             audio thread
                             (ExtraHeat reads its target once per block)

        So a value set on any thread, a restored state included, is heard from the next block on,
        whether or not the message thread has run. */
    struct ParamState
    {
        /** Any thread: the parameter moved, its message-thread duties are due. */
        void markChanged() noexcept { changed.store (true, std::memory_order_release); }

        /** Message thread: whether the parameter moved since the last call. */
        bool takeChange() noexcept { return changed.exchange (false, std::memory_order_acq_rel); }

        /** Construction: the smoothing rests at the parameter's present processing value. */
        void startAt (float processingValue) noexcept;

        /** Audio thread: the parameter's normalised value, when it is not the one the smoothing
            last followed. */
        bool takeNewValue (float& normalisedValue) noexcept;

        /** Audio thread: ramps toward a new processing value; one approximately equal to the
            target starts no new ramp. */
        void setTarget (float processingValue) noexcept;

        /** Audio thread, prepareToPlay: the new ramp length; a ramp in progress ends at its target. */
        void prepare (int rampLengthInSamples) noexcept { smoothed.reset (rampLengthInSamples); }

        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<bool> changed { false };
        SmoothedFloat smoothed;     // audio thread only, once construction is over
        float followedValue = 0.0f; // audio thread: the normalised value the smoothing follows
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

        bool isStored() const noexcept { return width > 0 && height > 0; }
    };

    /** The analysers the frame asks for unless an effect says otherwise: the output analyser,
        with its spectrum. */
    static constexpr int defaultAnalyserFlags = FftAnalyser<float>::outputAnalyserFlag | FftAnalyser<float>::spectrumFlag;

    /** The action message broadcast when the preset folder's content changed under an open
        editor (the startup presets written); the editor's preset list reads the folder again. */
    static constexpr const char* presetTreeChangedMessage = "presetTreeChanged";

    /** The action message broadcast after something outside the undo history may have changed
        the A/B slots or which one is active: host automation, a restored state, a loaded preset.
        It comes from the message-thread update, at most once per update however many
        parameters moved, so a listener may compare the slots again each time. */
    static constexpr const char* abSlotsChangedMessage = "abSlotsChanged";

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
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override { resetProcessing(); }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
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
    virtual juce::String getPluginDisplayName() const { return pluginDisplayName; }
    /** Shows content in a dialog over the active editor (message thread). Without an editor it
        returns false and the content stays the caller's. */
    virtual bool showDialogInEditor (const juce::String& title, juce::Component* content, const FullClientDialogOptions& options);
    /** Post a question or message to this processor's own editor, from any thread; nothing is
        shown when the editor or the processor is gone by the time the post runs. */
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
    virtual juce::XmlElement* getDefaultStateXml() { return &defaultState; }
    virtual int getAnalyserFlags() const { return defaultAnalyserFlags; }

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    bool mayPollRest() override;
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

    /** The undo manager belongs to the message thread: the A/B actions, undo and redo and the
        editor's gestures use it there, and nothing else touches it. Host automation never
        reaches it (the parameter tree has no undo manager). */
    juce::UndoManager& getUndoManager() { return undoManager; }
    bool undo() { return undoManager.undo(); }
    bool redo() { return undoManager.redo(); }
    bool canUndo() const { return undoManager.canUndo(); }
    bool canRedo() const { return undoManager.canRedo(); }
    void clearUndoHistory() { undoManager.clearUndoHistory(); }

    /** Editor gestures (message thread). A control calls beginParameterGesture when the user
        takes hold of it and endParameterGesture when it lets go (the attachments' gesture
        callbacks); the change in between becomes one undoable transaction named after the
        parameter. A gesture that changed nothing records nothing. */
    void beginParameterGesture (const juce::String& parameterID);
    void endParameterGesture (const juce::String& parameterID);

    LevelMeasurer* getInputLevelMeasurer() const { return inputLevelMeasurer.get(); }
    LevelMeasurer* getOutputLevelMeasurer() const { return outputLevelMeasurer.get(); }
    juce::PropertiesFile* getConfigFile() const { return configFile; }

    // The side values the editor stores and the state chunk carries. Each takes stateLock, as a
    // host may save or restore the state on its own thread meanwhile.
    juce::String getCurrentPresetUid() const;
    void setCurrentPresetUid (const juce::String& uid);
    /** The display name of the preset with this uid, as the editor's preset list last showed
        it; not stored in the chunk. An editor shows it while its list is still being read. */
    void rememberPresetName (const juce::String& uid, const juce::String& name);
    /** The remembered name when it belongs to the current preset, else empty. */
    juce::String getCurrentPresetName() const;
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

    /** Readers (message and render thread) never share a lock with the audio thread: they take
        a reference under analyserReaderLock and read the analyser outside it, so a slow reader
        never costs the audio thread a block. The reference keeps the analyser alive when it is
        replaced meanwhile; its thread is stopped by then, and the last reference frees it. */
    std::shared_ptr<FftAnalyser<float>> getAnalyser (bool input);
    bool hasNewAnalyserData();
    float getAnalyserLevel (bool input);
    void pushAnalyserSamples (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output);

    /** Blocks the audio thread left unanalysed because the analysers were being replaced. */
    juce::int64 getNumAnalyserBlocksSkipped() const { return analyserBlocksSkipped.load (std::memory_order_relaxed); }

    void addStateListener (StateListener* listener);
    void removeStateListener (StateListener* listener);

    /** The most recently constructed processor that still exists, or null. Hosts construct
        instances on any thread, so it is kept under a lock. */
    static PluginProcessor* getCurrentInstance();

    /** The smoothing record of a parameter, or null for an unknown id. */
    ParamState* findParamState (const juce::String& id);

    //==============================================================================
    std::function<void (juce::XmlElement&)> setStateHook, getStateHook;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters; // without the undo manager: see getUndoManager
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

    // Replacing an analyser takes both locks. The audio thread only try-locks analyserLock (a
    // spin lock: an atomic exchange, never a mutex or a system call) and never holds a
    // reference of its own, so it can never be the one that frees an analyser.
    std::shared_ptr<FftAnalyser<float>> inputAnalyser, outputAnalyser;
    juce::SpinLock analyserLock;
    juce::CriticalSection analyserReaderLock;
    std::atomic<juce::int64> analyserBlocksSkipped { 0 };

    SmoothedFloat bypassRamp;

    // The audio thread only try-locks it and skips the hook for a block while it is replaced.
    juce::SpinLock hookLock;
    std::function<void (juce::AudioBuffer<float>&)> preProcessHook;
    std::function<void (double, int)> prepareHook;

    std::map<juce::String, ParamState> paramStates;

    juce::XmlElement defaultState;
    juce::ApplicationProperties appProperties;
    juce::PropertiesFile* configFile = nullptr;

    juce::File createdPresetFolder; // set when construction had to create the preset folder
    std::atomic<bool> constructionFinished { false };
    bool hostBypassed = false;
    bool isPrepared = false;

private:
    class ParameterGestureAction;

    void followParameters() noexcept;
    void clearUndoHistoryOnMessageThread();
    void applyGain (ParamState* state, juce::AudioBuffer<float>& buffer) noexcept;
    void crossfadeWithDry (juce::AudioBuffer<float>& buffer) noexcept;
    void notifyStateListeners();
    void createStartupPresetFolder();
    void closeActiveEditor();
    /** Writes each parameter's normalised value as an attribute named by its id. */
    void storeParameterValues (juce::XmlElement& e);
    /** Callers hold stateLock. */
    juce::XmlElement& getActiveSlot() { return activeABState == 0 ? abSlotA : abSlotB; }
    void restoreSideState (juce::XmlElement& side);

    LevelMeasurer::Ptr inputLevelMeasurer, outputLevelMeasurer;
    ParamState* inLevelState = nullptr;
    ParamState* outLevelState = nullptr;
    juce::RangedAudioParameter* bypassParameter = nullptr;

    std::atomic<bool> undoHistoryClearPending { false }; // a restore off the message thread asks for it
    std::atomic<bool> abSlotsRestored { false };         // a restore replaced the slots: the update tells
    bool pollingStarted = false;                         // message thread
    std::map<juce::String, float> gestureStartValues;    // message thread

    /** Guards the A/B slots and the side values below against a host thread saving or restoring
        the state while the message thread updates them; outside this class they are reachable
        only through the accessors above, which take it. */
    juce::CriticalSection stateLock;
    juce::XmlElement abSlotA { "ab_state" }, abSlotB { "ab_state" };
    std::atomic<uint8_t> activeABState { 0 }; // written under stateLock, read anywhere
    EditorSize editorSize;
    juce::Point<float> controlPanelPosition { 0.5f, 0.0f };
    bool controlPanelCollapsed = false;
    juce::String currentPresetUid;
    juce::String rememberedNameUid, rememberedName;

    // Told on the host's thread from prepareToPlay and releaseResources: the array's own lock
    // keeps adding and removing safe from any other thread meanwhile.
    juce::ListenerList<StateListener, juce::Array<StateListener*, juce::CriticalSection>> stateListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

} // namespace cmn
