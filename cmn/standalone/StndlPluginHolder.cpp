/*
 * Keeps the effect's processor, the audio device and the settings together for the standalone
 * program. Audio from the device passes through CallbackMaxSizeEnforcer, which cuts blocks to the
 * announced size, then through the holder, which swaps the input for silence while muted, and on
 * to player, which runs the processor. Stopping and starting means taking the processor away from
 * player or handing it back, while the device keeps running. The effect's state, the audio setup
 * and the mute flag are kept in the settings object, which may be null; the holder then works
 * without memory.
 */
#include "cmn/standalone/StndlPluginHolder.h"

#include "cmn/ui/FullClientDialog.h"
#include "platform/RegularFile.h"

// The effect's entry, as every plug-in wrapper creates it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace cmn
{
namespace
{
    // A state file larger than this is no state of this effect; it is not read.
    constexpr juce::int64 maxStateFileSize = 64 * 1024 * 1024;

    // Both "abc" and ".abc" give "*.abc"; an empty suffix gives an empty pattern.
    juce::String getFilePatterns (const juce::String& fileSuffix)
    {
        if (fileSuffix.isEmpty())
            return {};

        return (fileSuffix.startsWithChar ('.') ? "*" : "*.") + fileSuffix;
    }
} // namespace

//==============================================================================
void StndlPluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The pointer arrays are sized here, before the callbacks begin, so the enforcer has nothing
    // to allocate on the audio thread.
    maximumSize = device->getCurrentBufferSizeSamples();
    inputChannelPointers.resize (device->getActiveInputChannels().countNumberOfSetBits());
    outputChannelPointers.resize (device->getActiveOutputChannels().countNumberOfSetBits());
    owner.audioDeviceAboutToStart (device);
}

void StndlPluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (
    const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData,
    int numOutputChannels, int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    if (numSamples < 1)
        return;

    // Only the pointers the device really passed are copied: a device may pass fewer channels
    // than it announced active, and reading past its arrays would hand on garbage pointers.
    const auto numIns = juce::jlimit (0, inputChannelPointers.size(), numInputChannels);
    const auto numOuts = juce::jlimit (0, outputChannelPointers.size(), numOutputChannels);

    // A device that announced a buffer of 0 samples still gets its block passed on.
    const auto chunkSize = juce::jmax (1, maximumSize);

    for (int position = 0; position < numSamples;)
    {
        // With 512 announced, a block of 1200 goes on as 512, 512 and 176.
        const auto length = juce::jmin (chunkSize, numSamples - position);

        // Shifting the pointers avoids copying samples; a null channel stays null, since adding a
        // position to it would make it look valid.
        for (int i = 0; i < numIns; ++i)
            inputChannelPointers.getReference (i) = inputChannelData[i] != nullptr ? inputChannelData[i] + position
                                                                                   : nullptr;

        for (int i = 0; i < numOuts; ++i)
            outputChannelPointers.getReference (i) = outputChannelData[i] != nullptr ? outputChannelData[i] + position
                                                                                     : nullptr;

        owner.audioDeviceIOCallbackWithContext (inputChannelPointers.getRawDataPointer(), numIns,
                                                outputChannelPointers.getRawDataPointer(), numOuts, length, context);
        position += length;
    }
}

void StndlPluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    owner.audioDeviceStopped();
}

//==============================================================================
StndlPluginHolder::StndlPluginHolder (juce::PropertySet* settingsToUse, const juce::String& preferredDefaultDeviceName,
                                      const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                      const juce::Array<PluginInOuts>& channels,
                                      std::unique_ptr<juce::AudioIODeviceType> deviceType)
    : maxSizeEnforcer (std::make_unique<CallbackMaxSizeEnforcer> (static_cast<juce::AudioIODeviceCallback&> (*this))),
      settings (settingsToUse),
      channelConfiguration (channels),
      shouldMuteInput (true)
{
    juce::ignoreUnused (preferredSetupOptions);

    // With a type of its own the device manager offers no other.
    if (deviceType != nullptr)
        deviceManager.addAudioDeviceType (std::move (deviceType));

    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    // The processor comes first: the channel counts that init and the device setup use are read
    // from it.
    makeProcessor();
    init (getNumInputChannels() > 0, preferredDefaultDeviceName);
}

StndlPluginHolder::~StndlPluginHolder()
{
    // Deleting the plug-in takes it from player first, so callbacks that still arrive find no
    // processor. The audio setup is read before the callbacks are removed, and they are removed
    // while the members they use still exist.
    stopTimer();
    deletePlugin();
    saveAudioDeviceState();

    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (maxSizeEnforcer.get());
    shouldMuteInput.removeListener (this);
}

void StndlPluginHolder::init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // Registered before the device opens, so that its audioDeviceAboutToStart reaches the holder.
    // The saved state is loaded ahead of startPlaying, which keeps the audio callback away from a
    // processor that is still being restored.
    deviceManager.addAudioCallback (maxSizeEnforcer.get());
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName, setupOptions.get());
    reloadPluginState();
    startPlaying();

    // Twice a second, timerCallback looks for MIDI devices that came or went.
    if (autoOpenMidiDevices)
        startTimer (500);
}

void StndlPluginHolder::makeProcessor()
{
    // The processor learns that it runs standalone, as from JUCE's own wrappers.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    // Applies to the processor constructed next, and is put back straight after so that one
    // created later does not inherit it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;

    processor = std::move (created);
    processor->disableNonMainBuses();
    // Provisional values; player replaces them with the device's own when it prepares the
    // processor.
    processor->setRateAndBufferSizeDetails (44100, 512);

    // A loop needs sound going in and coming out: an effect with 2 inputs and 2 outputs counts,
    // one with 0 inputs does not.
    processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
}

void StndlPluginHolder::createPlugin()
{
    makeProcessor();
}

void StndlPluginHolder::deletePlugin()
{
    // player holds a plain pointer, so it must let go before the processor is deleted.
    stopPlaying();
    processor = nullptr;
}

void StndlPluginHolder::startPlaying()
{
    player.setProcessor (processor.get());
}

void StndlPluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

int StndlPluginHolder::getNumInputChannels() const
{
    if (processor == nullptr)
        return 0;

    // The first entry of a given configuration wins over the processor's main bus.
    return channelConfiguration.isEmpty() ? processor->getMainBusNumInputChannels()
                                          : channelConfiguration.getReference (0).numIns;
}

int StndlPluginHolder::getNumOutputChannels() const
{
    if (processor == nullptr)
        return 0;

    return channelConfiguration.isEmpty() ? processor->getMainBusNumOutputChannels()
                                          : channelConfiguration.getReference (0).numOuts;
}

//==============================================================================
std::optional<juce::MemoryBlock> StndlPluginHolder::decodeStoredState (const juce::String& text)
{
    // The text is the byte count, a dot and the encoded bytes. A missing dot gives -1 and a
    // leading one 0; both are refused below, as is a count of more than 10 characters, which keeps
    // the number well within 64 bits.
    const auto dot = text.indexOfChar ('.');
    const auto count = text.substring (0, dot);

    if (dot <= 0 || dot > 10 || ! count.containsOnly ("0123456789"))
        return std::nullopt;

    // Each character after the dot carries 6 bits.
    const auto maxBytes = (juce::int64) (text.length() - dot - 1) * 6 / 8;

    // A count of 3 with 4 characters passes, as 4 * 6 / 8 = 3; a count of 4 does not. The check
    // comes before decoding because fromBase64Encoding allocates the claimed number of bytes up
    // front.
    if (count.getLargeIntValue() > maxBytes)
        return std::nullopt;

    juce::MemoryBlock data;

    if (! data.fromBase64Encoding (text))
        return std::nullopt;

    return data;
}

void StndlPluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    processor->getStateInformation (data);
    // The text form that decodeStoredState reads back.
    settings->setValue ("filterState", data.toBase64Encoding());
}

void StndlPluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    // An absent key, unreadable text or an empty block leaves the processor as it was created.
    if (auto data = decodeStoredState (settings->getValue ("filterState")); data && data->getSize() > 0)
        processor->setStateInformation (data->getData(), (int) data->getSize());
}

void StndlPluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    const auto xml = deviceManager.createStateXml();
    // createStateXml returns null while no device setup has been chosen explicitly; an empty text
    // is then stored, and the next start uses the defaults.
    settings->setValue ("audioSetup", xml.get());
    settings->setValue ("shouldMuteInput", (bool) shouldMuteInput.getValue());
}

void StndlPluginHolder::reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    std::unique_ptr<juce::XmlElement> savedState;

    if (settings != nullptr)
    {
        savedState = juce::parseXML (settings->getValue ("audioSetup"));
        // An absent key means muted, so that a first start with microphone and loudspeakers does
        // not feed back.
        shouldMuteInput = settings->getBoolValue ("shouldMuteInput", true);
    }

    const auto inputs = getNumInputChannels();
    auto outputs = getNumOutputChannels();

    // A MIDI effect without audio channels still needs the device's callbacks.
    if (inputs == 0 && outputs == 0 && processor != nullptr && processor->isMidiEffect())
        outputs = 1;

    // The device manager falls back to its default device; there is no one to tell its error to.
    deviceManager.initialise (enableAudioInput ? inputs : 0, outputs, savedState.get(), true,
                              preferredDefaultDeviceName, preferredSetupOptions);
}

//==============================================================================
void StndlPluginHolder::showAudioSettingsDialog (juce::Component* parent)
{
    int maxInputs = 0, maxOutputs = 0;

    if (! channelConfiguration.isEmpty())
    {
        maxInputs = juce::jmax (0, (int) channelConfiguration.getReference (0).numIns);
        maxOutputs = juce::jmax (0, (int) channelConfiguration.getReference (0).numOuts);
    }

    if (processor != nullptr)
    {
        // The processor's default bus layout replaces the configured limits: with 1 configured
        // input and a stereo default, the dialog is given 2.
        if (auto* bus = processor->getBus (true, 0))
            maxInputs = juce::jmax (0, bus->getDefaultLayout().size());

        if (auto* bus = processor->getBus (false, 0))
            maxOutputs = juce::jmax (0, bus->getDefaultLayout().size());
    }

    auto content = std::make_unique<SettingsComponent> (*this, deviceManager, maxInputs, maxOutputs);
    content->setSize (500, 550);
    content->setToRecommendedSize();

    FullClientDialog::show (parent, "Audio setup", content.release(), FullClientDialogOptions::forDialog());
}

//==============================================================================
bool StndlPluginHolder::saveStateToFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (processor != nullptr)
        processor->getStateInformation (data);

    // Raw bytes, unlike the base64 text in the settings. replaceWithData writes a temporary file
    // and then swaps it in, so a failed write leaves the earlier file as it was.
    return file.replaceWithData (data.getData(), data.getSize());
}

bool StndlPluginHolder::loadStateFromFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (processor == nullptr || ! platform::readRegularFile (file, maxStateFileSize, data))
        return false;

    // The size limit of 64 MiB keeps the cast to int in range.
    processor->setStateInformation (data.getData(), (int) data.getSize());
    return true;
}

void StndlPluginHolder::launchStateFileChooser (const juce::String& title, int flags, const juce::String& fileSuffix,
                                                std::function<void (const juce::File&)> useFile)
{
    const auto lastFile = settings != nullptr ? settings->getValue ("lastStateFile") : juce::String();
    const auto start = lastFile.isNotEmpty() ? juce::File (lastFile)
                                             : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // A member, because the chooser has to outlive this call for its asynchronous answer; storing
    // a new one destroys the previous chooser.
    stateFileChooser = std::make_unique<juce::FileChooser> (title, start, getFilePatterns (fileSuffix));
    stateFileChooser->launchAsync (flags, [this, useFile = std::move (useFile)] (const juce::FileChooser& chooser) {
        const auto file = chooser.getResult();

        // Cancelling yields an empty File, and the remembered path stays.
        if (file == juce::File())
            return;

        // Remembered before use, so the next chooser starts there even when saving or loading
        // fails.
        if (settings != nullptr)
            settings->setValue ("lastStateFile", file.getFullPathName());

        useFile (file);
    });
}

void StndlPluginHolder::askUserToSaveState (const juce::String& fileSuffix)
{
    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting;

    launchStateFileChooser (TRANS ("Save current state"), flags, fileSuffix, [this] (const juce::File& file) {
        if (! saveStateToFile (file))
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error whilst saving"),
                                                    TRANS ("Couldn't write to the specified file!"));
    });
}

void StndlPluginHolder::askUserToLoadState (const juce::String& fileSuffix)
{
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    launchStateFileChooser (TRANS ("Load a saved state"), flags, fileSuffix, [this] (const juce::File& file) {
        if (! loadStateFromFile (file))
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                    TRANS ("Error whilst loading"),
                                                    TRANS ("Couldn't read from the specified file!"));
    });
}

//==============================================================================
void StndlPluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                          float* const* outputChannelData, int numOutputChannels,
                                                          int numSamples,
                                                          const juce::AudioIODeviceCallbackContext& context)
{
    if (muteInput.load())
    {
        // emptyBuffer holds one device buffer, and the enforcer passes at most that many samples
        // at a time, so player does not read past its end. The channel count is capped for the
        // same reason.
        emptyBuffer.clear();
        inputChannelData = emptyBuffer.getArrayOfReadPointers();
        numInputChannels = juce::jmin (numInputChannels, emptyBuffer.getNumChannels());
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData, numOutputChannels,
                                             numSamples, context);
}

void StndlPluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // At least one sample: the enforcer passes a device that announced none sample by sample.
    const auto numChannels = device->getActiveInputChannels().countNumberOfSetBits();
    const auto bufferSize = juce::jmax (1, device->getCurrentBufferSizeSamples());

    // Allocates when the device's shape has changed, and does so here because the audio callback
    // should not.
    if (numChannels != emptyBuffer.getNumChannels() || bufferSize != emptyBuffer.getNumSamples())
        emptyBuffer.setSize (numChannels, bufferSize);

    emptyBuffer.clear();

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void StndlPluginHolder::audioDeviceStopped()
{
    // The MIDI output is detached first, so player no longer refers to it once the device has
    // stopped.
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
}

void StndlPluginHolder::valueChanged (juce::Value& value)
{
    // The Value belongs to the message thread; the audio callback reads this atomic copy instead.
    muteInput.exchange ((bool) value.getValue());
}

void StndlPluginHolder::timerCallback()
{
    const auto newMidiDevices = juce::MidiInput::getAvailableDevices();

    if (newMidiDevices == lastMidiDevices)
        return;

    // Going from A, B to B, C closes A here, and the next loop opens C; B is left as it is, so a
    // choice the user made for it survives the poll. Against an empty list each present device
    // counts as new and is opened.
    for (const auto& oldDevice : lastMidiDevices)
        if (! newMidiDevices.contains (oldDevice))
            deviceManager.setMidiInputDeviceEnabled (oldDevice.identifier, false);

    for (const auto& newDevice : newMidiDevices)
        if (! lastMidiDevices.contains (newDevice))
            deviceManager.setMidiInputDeviceEnabled (newDevice.identifier, true);

    lastMidiDevices = newMidiDevices;
}

} // namespace cmn
