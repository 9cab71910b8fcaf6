/*
 * A block travels from process() straight to the callback that start() installed, without a queue
 * or a clock of the device's own. The device type builds a device from three stored numbers;
 * open() then settles which channels are active, and start() lets blocks through. stop() takes the
 * callback out again under the lock that process() holds for a whole block, so once it returns, no
 * other thread is still inside one.
 */
#pragma once

// An audio device that the test drives: it announces a buffer size of the test's choosing and
// passes on whatever blocks the test hands it, on the test's thread. Its device type offers it
// as the only device, so a standalone holder never opens a sound card in a test.

#include <juce_audio_devices/juce_audio_devices.h>

namespace copperhaze::test
{

class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (int announcedBufferSize, int inputs, int outputs)
        : juce::AudioIODevice ("Fake Device", "Fake"), announced (announcedBufferSize), numInputs (inputs),
          numOutputs (outputs)
    {
    }

    // Closing here, while this class's overrides still apply, lets a callback that is still
    // installed hear that the device stopped.
    ~FakeAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return channelNames ("Out", numOutputs); }
    juce::StringArray getInputChannelNames() override { return channelNames ("In", numInputs); }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0 }; }
    // The sizes on offer are at least 1, while getCurrentBufferSizeSamples() gives the announced
    // number as it is: with 0 announced, the list holds 1 and the current size is 0.
    juce::Array<int> getAvailableBufferSizes() override { return { juce::jmax (1, announced) }; }
    int getDefaultBufferSize() override { return juce::jmax (1, announced); }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double, int) override
    {
        // Bits beyond the existing channels are cleared, so the active count never exceeds them.
        // With 2 inputs and bits 0 to 3 requested, the highest bit is 3, and 3 + 1 - 2 = 2 bits
        // are cleared from bit 2 on. An empty request has highest bit -1, and the length is held
        // at 0.
        activeInputs = inputChannels;
        activeInputs.setRange (numInputs, juce::jmax (0, activeInputs.getHighestBit() + 1 - numInputs), false);
        activeOutputs = outputChannels;
        activeOutputs.setRange (numOutputs, juce::jmax (0, activeOutputs.getHighestBit() + 1 - numOutputs), false);
        opened = true;
        // An empty string is JUCE's sign that opening succeeded. The requested rate and buffer
        // size are ignored.
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // The callback prepares itself before it is installed, so no block can reach it
        // unprepared.
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);

        const juce::ScopedLock sl (lock);
        callback = newCallback;
    }

    void stop() override
    {
        juce::AudioIODeviceCallback* old = nullptr;
        {
            // Only the swap happens under the lock; the callback is told afterwards, outside it. A
            // second stop() finds null and does nothing, so stop() followed by close() notifies
            // once.
            const juce::ScopedLock sl (lock);
            std::swap (old, callback);
        }

        if (old != nullptr)
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return announced; }
    double getCurrentSampleRate() override { return 44100.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Hands one block to the started callback, as the device's audio thread would; false when
        the device is not started. */
    bool process (const float* const* inputs, int inputCount, float* const* outputs, int outputCount, int numSamples)
    {
        // Held until the callback returns, which makes a stop() on another thread wait for the end
        // of the block.
        const juce::ScopedLock sl (lock);

        if (callback == nullptr)
            return false;

        callback->audioDeviceIOCallbackWithContext (inputs, inputCount, outputs, outputCount, numSamples, {});
        return true;
    }

    /** A block of buffer's size, all active channels from and into buffer. */
    bool process (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
    {
        // The channel counts come from the active masks and the length from the output. Both
        // buffers therefore need at least that many channels, and the input at least that many
        // samples.
        return process (input.getArrayOfReadPointers(), activeInputs.countNumberOfSetBits(),
                        output.getArrayOfWritePointers(), activeOutputs.countNumberOfSetBits(), output.getNumSamples());
    }

private:
    static juce::StringArray channelNames (const juce::String& prefix, int count)
    {
        juce::StringArray names;
        // Names count from 1: "Out" with 2 channels gives "Out 1" and "Out 2".
        for (int i = 1; i <= count; ++i)
            names.add (prefix + " " + juce::String (i));
        return names;
    }

    const int announced, numInputs, numOutputs;
    juce::BigInteger activeInputs, activeOutputs;
    bool opened = false;
    // Guards the callback pointer, and with it the block being processed.
    juce::CriticalSection lock;
    // Null while stopped; the device does not own it.
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** Offers one FakeAudioDevice. */
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeAudioDeviceType (int announcedBufferSize, int inputs = 2, int outputs = 2)
        : juce::AudioIODeviceType ("Fake"), announced (announcedBufferSize), numInputs (inputs), numOutputs (outputs)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Fake Device" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // Whatever device is passed maps to the single entry of the name list; null gives -1, for no
    // device.
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    // One device serves both directions, so the direction flags above and the two names below make
    // no difference.
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        return new FakeAudioDevice (announced, numInputs, numOutputs);
    }

private:
    const int announced, numInputs, numOutputs;
};

} // namespace copperhaze::test
