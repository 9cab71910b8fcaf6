#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>
#include <optional>

namespace cmn
{

/** Runs the effect without a plug-in host: owns the processor, the audio device manager and the
    processor player, routes the device's callbacks to the processor, mutes the device input
    while input and output could form a feedback loop, and keeps the device setup, the mute
    choice and the effect state in the settings it is lent. Message thread only, except the
    device callbacks. */
class StndlPluginHolder : private juce::AudioIODeviceCallback,
                          private juce::Timer,
                          private juce::Value::Listener
{
public:
    struct PluginInOuts
    {
        short numIns, numOuts;
    };

    /** Sits between the device and the holder: passes a device block on in pieces no longer
        than the buffer size the device announced when it started. */
    class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& ownerToCall) : owner (ownerToCall) {}

        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels,
                                               int numSamples,
                                               const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;

    private:
        juce::AudioIODeviceCallback& owner;
        int maximumSize = 0;
        juce::Array<const float*> inputChannelPointers;
        juce::Array<float*> outputChannelPointers;

        JUCE_DECLARE_NON_COPYABLE (CallbackMaxSizeEnforcer)
    };

    /** The audio settings dialog's content: the device selector and, where a feedback loop is
        possible, the input-mute toggle. */
    class SettingsComponent : public juce::Component
    {
    public:
        SettingsComponent (StndlPluginHolder& owner, juce::AudioDeviceManager& deviceManager, int maxInputs,
                           int maxOutputs);
        ~SettingsComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void childBoundsChanged (juce::Component* child) override;

        /** Keeps the width; the height follows the device selector's. */
        void setToRecommendedSize();

        juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return deviceSelector; }
        juce::ToggleButton& getMuteInputToggle() noexcept { return muteInputToggle; }
        juce::Label& getFeedbackLabel() noexcept { return feedbackLabel; }

    private:
        int getMuteRowHeight() const;

        StndlPluginHolder& owner;
        juce::AudioDeviceSelectorComponent deviceSelector;
        juce::Label feedbackLabel { "feedback_mute", "Feedback Loop:" };
        juce::ToggleButton muteInputToggle { "Mute audio input" };
        bool isResizing = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
    };

private:
    // Created first and deleted last: the device manager calls it until it is unregistered.
    std::unique_ptr<CallbackMaxSizeEnforcer> maxSizeEnforcer;

public:
    /** The main window lends its settings (may be null: nothing is read or written then).
        deviceType, when given, is the only device type offered instead of the system's (a
        test's device); the program passes none. */
    StndlPluginHolder (juce::PropertySet* settingsToUse, const juce::String& preferredDefaultDeviceName = {},
                       const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                       const juce::Array<PluginInOuts>& channels = {},
                       std::unique_ptr<juce::AudioIODeviceType> deviceType = {});
    ~StndlPluginHolder() override;

    virtual void createPlugin();
    virtual void deletePlugin();

    void startPlaying();
    void stopPlaying();

    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    void savePluginState();
    void reloadPluginState();
    void saveAudioDeviceState();
    void reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                                 const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);

    /** Shows the audio settings over parent, as a full-client dialog. */
    void showAudioSettingsDialog (juce::Component* parent);

    void askUserToSaveState (const juce::String& fileSuffix = {});
    void askUserToLoadState (const juce::String& fileSuffix = {});

    /** Writes the processor's state to file; false when it could not be written. */
    bool saveStateToFile (const juce::File& file);

    /** Reads a state file into the processor; false (the processor unchanged) when the file is
        not a readable regular file. */
    bool loadStateFromFile (const juce::File& file);

    /** The bytes a "filterState" text holds, or nothing when it holds none or is malformed. A
        byte count that the text cannot hold counts as malformed: JUCE's decoder would reserve
        that many bytes before reading. */
    static std::optional<juce::MemoryBlock> decodeStoredState (const juce::String& text);

    // The windows and the application read these directly.
    juce::PropertySet* const settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::Array<PluginInOuts> channelConfiguration;
    bool processorHasPotentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    juce::Value shouldMuteInput;

private:
    void init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
    void makeProcessor();

    /** Asks for a state file; a chosen one becomes "lastStateFile" and goes to useFile. */
    void launchStateFileChooser (const juce::String& title, int flags, const juce::String& fileSuffix,
                                 std::function<void (const juce::File&)> useFile);

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void timerCallback() override;
    void valueChanged (juce::Value& value) override;

    juce::AudioBuffer<float> emptyBuffer;
    bool autoOpenMidiDevices = false;
    std::unique_ptr<juce::AudioDeviceManager::AudioDeviceSetup> setupOptions;
    juce::Array<juce::MidiDeviceInfo> lastMidiDevices;
    std::unique_ptr<juce::FileChooser> stateFileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StndlPluginHolder)
};

} // namespace cmn
