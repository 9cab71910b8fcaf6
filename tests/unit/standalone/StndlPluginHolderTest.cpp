// The standalone holder in-process: a fake device the test drives stands in for the sound card,
// and an in-memory property set for the program's settings file.
#include "cmn/core/PluginProcessor.h"
#include "cmn/standalone/StndlPluginHolder.h"
#include "tests/common/FakeAudioDevice.h"
#include "tests/common/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using copperhaze::test::FakeAudioDevice;
using copperhaze::test::FakeAudioDeviceType;

/** What the holder's side of the enforcer received, one entry per call. */
class RecordingDeviceCallback : public juce::AudioIODeviceCallback
{
public:
    // The channel pointers are copied out of the caller's arrays, so they can be compared after
    // the callback returns. The samples are not copied. The context is kept as a bare address for
    // an identity check and must not be dereferenced once the call is over.
    struct Call
    {
        int numInputs, numOutputs, numSamples;
        std::vector<const float*> inputs;
        std::vector<float*> outputs;
        const juce::AudioIODeviceCallbackContext* context;
    };

    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        calls.push_back ({ numIns, numOuts, numSamples, { ins, ins + numIns }, { outs, outs + numOuts }, &context });
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { ++starts; }
    void audioDeviceStopped() override { ++stops; }

    std::vector<Call> calls;
    int starts = 0, stops = 0;
};

// The caller's unique_ptr owns the device and must keep it alive while the returned reference is
// in use. Channels 0 to inputs - 1 and 0 to outputs - 1 are switched on; a count of zero leaves
// that side without active channels.
FakeAudioDevice& openFakeDevice (std::unique_ptr<FakeAudioDevice>& device, int announced, int inputs = 2,
                                 int outputs = 2)
{
    device = std::make_unique<FakeAudioDevice> (announced, inputs, outputs);
    juce::BigInteger ins, outs;
    ins.setRange (0, inputs, true);
    outs.setRange (0, outputs, true);
    device->open (ins, outs, 44100.0, announced);
    return *device;
}

// Each case sends one block through the enforcer and checks the recorded pieces against the
// expected lengths, the device's own arrays and the context.
TEST (StndlCallbackMaxSizeEnforcer, PassesADeviceBlockOnInPiecesNoLongerThanTheAnnouncedBuffer)
{
    struct Case
    {
        // Announced is the buffer size the device is opened with; block is the sample count then
        // passed to the callback, which may be longer, zero or negative.
        int announced, block;
        std::vector<int> lengths; // each piece starts where the ones before it end
    };
    const Case cases[] = {
        { 512, 1300, { 512, 512, 276 } },
        { 512, 1024, { 512, 512 } },
        { 512, 512, { 512 } },
        { 512, 100, { 100 } },
        { 512, 0, {} },
        { 512, -4, {} },
        { 64, 65, { 64, 1 } },
        { 0, 3, { 1, 1, 1 } }, // a device announcing no buffer still gets its samples through
    };

    // Owner, enforcer and device are new for each case, so the start, stop and call counts begin
    // at zero.
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("announced " + std::to_string (c.announced) + ", block " + std::to_string (c.block));
        RecordingDeviceCallback owner;
        cmn::StndlPluginHolder::CallbackMaxSizeEnforcer enforcer (owner);
        std::unique_ptr<FakeAudioDevice> device;
        // The start notification has to come before the first block, because it is how the
        // enforcer meets the device and its announced buffer size.
        enforcer.audioDeviceAboutToStart (&openFakeDevice (device, c.announced));
        EXPECT_EQ (owner.starts, 1);

        // The buffers hold at least one sample so that the blocks of 0 and -4 still come with
        // valid channel pointers; the callback below gets the unclamped count.
        juce::AudioBuffer<float> in (2, juce::jmax (1, c.block)), out (2, juce::jmax (1, c.block));
        const juce::AudioIODeviceCallbackContext context;
        enforcer.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2,
                                                   c.block, context);

        // This has to stop the test on a mismatch, since the loop below indexes the recorded calls
        // by the expected lengths.
        ASSERT_EQ (owner.calls.size(), c.lengths.size());
        // Sum of the pieces already checked: a block of 1300 at 512 gives the offsets 0, 512 and
        // 1024, and the last piece holds the remaining 276 samples.
        int offset = 0;
        for (size_t i = 0; i < c.lengths.size(); ++i)
        {
            const auto& call = owner.calls[i];
            EXPECT_EQ (call.numSamples, c.lengths[i]);
            ASSERT_EQ (call.numInputs, 2);
            ASSERT_EQ (call.numOutputs, 2);
            for (int ch = 0; ch < 2; ++ch)
            {
                // Comparing addresses instead of sample values shows that a piece is the device's
                // own array moved forward, not a copy. For outputs this matters most, as audio
                // written to a copy would not reach the device.
                EXPECT_EQ (call.inputs[(size_t) ch], in.getReadPointer (ch) + offset);
                EXPECT_EQ (call.outputs[(size_t) ch], out.getWritePointer (ch) + offset);
            }
            EXPECT_EQ (call.context, &context);
            offset += c.lengths[i];
        }

        enforcer.audioDeviceStopped();
        EXPECT_EQ (owner.stops, 1);
    }
}

// The expected count is the smaller of announced and passed inputs: 2 announced with 1 passed
// gives 1, and 1 announced with 2 passed gives 1 as well.
TEST (StndlCallbackMaxSizeEnforcer, HandsOnOnlyTheChannelPointersTheDeviceReallyPassed)
{
    struct Case
    {
        int activeInputs, passedInputs, expectedInputs;
    };
    // A device that passes fewer arrays than it announced must not be read past its arrays; one
    // that passes more than it announced is cut to what the enforcer was sized for.
    const Case cases[] = { { 2, 2, 2 }, { 2, 1, 1 }, { 2, 0, 0 }, { 1, 2, 1 }, { 0, 2, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.activeInputs) + " announced, " + std::to_string (c.passedInputs) + " passed");
        RecordingDeviceCallback owner;
        cmn::StndlPluginHolder::CallbackMaxSizeEnforcer enforcer (owner);
        std::unique_ptr<FakeAudioDevice> device;
        // The announced buffer is 16 samples, so the 32-sample block below arrives as two pieces
        // and the channel limit is checked on the later piece too.
        enforcer.audioDeviceAboutToStart (&openFakeDevice (device, 16, c.activeInputs, 1));

        // Exactly as many arrays as passed: a sanitizer or a stray read shows an overrun.
        std::vector<std::vector<float>> inputData ((size_t) c.passedInputs, std::vector<float> (32));
        std::vector<const float*> inputs;
        for (auto& d : inputData)
            inputs.push_back (d.data());
        std::vector<float> outputData (32);
        float* outputs[] = { outputData.data() };

        // The context is a temporary that ends with this statement, so the addresses recorded for
        // it are not looked at here.
        enforcer.audioDeviceIOCallbackWithContext (inputs.data(), c.passedInputs, outputs, 1, 32, {});

        ASSERT_EQ (owner.calls.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            ASSERT_EQ (owner.calls[i].numInputs, c.expectedInputs);
            // The second piece must start 16 samples into the same array, hence the offset 16 * i.
            for (int ch = 0; ch < c.expectedInputs; ++ch)
                EXPECT_EQ (owner.calls[i].inputs[(size_t) ch], inputData[(size_t) ch].data() + 16 * (int) i);
        }
    }
}

//==============================================================================
/** A holder on a fake device with a 256-sample buffer and the settings the test gives it. */
struct HolderOnFakeDevice
{
    // The settings stay owned by the test and have to outlive the holder; null means running
    // without any. Values the holder should find at start must be stored before this constructor
    // runs.
    explicit HolderOnFakeDevice (juce::PropertySet* settings, int announced = 256)
        : holder (settings, {}, nullptr, {}, std::make_unique<FakeAudioDeviceType> (announced))
    {
        copperhaze::test::runPendingMessages(); // the mute choice reaches the audio side
    }

    void setMuted (bool muted)
    {
        // A juce::Value tells its listeners through the message queue, so the change takes effect
        // only once the pending messages have run. Audio processed before that would still meet
        // the old choice.
        holder.shouldMuteInput = muted;
        copperhaze::test::runPendingMessages();
    }

    FakeAudioDevice& device()
    {
        // The device manager owns the device, and a changed setup may replace it, so it is looked
        // up anew on each call rather than kept.
        auto* d = dynamic_cast<FakeAudioDevice*> (holder.deviceManager.getCurrentAudioDevice());
        EXPECT_NE (d, nullptr);
        return *d;
    }

    cmn::PluginProcessor& processor() { return *dynamic_cast<cmn::PluginProcessor*> (holder.processor.get()); }

    float parameter (const juce::String& id) { return processor().parameters.getParameter (id)->getValue(); }

    // The value is the normalised one from 0 to 1, the same scale that parameter() reads back, not
    // the parameter's own unit.
    void setParameter (const juce::String& id, float value)
    {
        processor().parameters.getParameter (id)->setValueNotifyingHost (value);
    }

    cmn::StndlPluginHolder holder;
};

// Only the sign of the sine is used, so every sample is exactly +1 or -1. The level is therefore
// full scale in any stretch of the signal, whatever the phase at which a block starts.
juce::AudioBuffer<float> fullScaleSine (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, std::sin (0.05f * (float) i + 0.3f) >= 0.0f ? 1.0f : -1.0f);
    return buffer;
}

/** The loudest input level the processor measured over some device blocks. */
float measuredInputLevel (HolderOnFakeDevice& h, int blocks = 8)
{
    // The client is registered only for the blocks processed here, so an earlier measurement
    // cannot leak into the result. It is a local whose address the measurer was given, so it must
    // be removed before the function returns.
    cmn::LevelMeasurer::Client client;
    h.processor().getInputLevelMeasurer()->addClient (&client);

    auto input = fullScaleSine (256);
    juce::AudioBuffer<float> output (2, 256);
    for (int i = 0; i < blocks; ++i)
        EXPECT_TRUE (h.device().process (input, output));

    h.processor().getInputLevelMeasurer()->removeClient (&client);
    // The louder of the two slots decides: a "silent" result means both are silent, while an
    // "audible" one needs just one of them.
    return juce::jmax (client.slots[0].levelDb, client.slots[1].levelDb);
}

// Empty settings must start muted. The level is then measured muted, unmuted and muted again, so
// both directions of the switch are covered. Full scale is 0 dB, which puts the audible limit
// within 1 dB of the signal.
TEST (StndlPluginHolder, TheInputIsSilentWhileMutedAndHeardOnceUnmuted)
{
    juce::PropertySet settings;
    HolderOnFakeDevice h (&settings);

    EXPECT_TRUE (h.holder.processorHasPotentialFeedbackLoop);
    EXPECT_TRUE ((bool) h.holder.shouldMuteInput.getValue());
    EXPECT_LE (measuredInputLevel (h), cmn::LevelMeasurer::silenceLevelDb);

    h.setMuted (false);
    EXPECT_GT (measuredInputLevel (h), -1.0f);

    h.setMuted (true);
    EXPECT_LE (measuredInputLevel (h), cmn::LevelMeasurer::silenceLevelDb);
}

TEST (StndlPluginHolder, ABlockLongerThanTheAnnouncedBufferReachesTheProcessorWhole)
{
    juce::PropertySet settings;
    // Stored before the holder is built so that it starts unmuted; otherwise the single test
    // sample would be silenced.
    settings.setValue ("shouldMuteInput", false);
    HolderOnFakeDevice h (&settings, 64);

    cmn::LevelMeasurer::Client client;
    h.processor().getInputLevelMeasurer()->addClient (&client);

    // Silence but for the last sample of a 1,000-sample block: only a processor that is handed
    // every piece, the last one included, measures it.
    juce::AudioBuffer<float> input (2, 1000), output (2, 1000);
    input.clear();
    // With 64 announced, 1,000 samples make 15 full pieces (960 samples) and one of 40, and sample
    // 999 is the very last of that sixteenth piece. Its 0.5 is about -6.02 dB.
    input.setSample (0, 999, 0.5f);
    ASSERT_TRUE (h.device().process (input, output));

    h.processor().getInputLevelMeasurer()->removeClient (&client);
    EXPECT_NEAR (client.slots[0].levelDb, juce::Decibels::gainToDecibels (0.5f), 0.01f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (ch, i)));
}

// Several holders run one after another on the same property set, each in its own scope, so every
// one is destroyed before the settings are read or the next one starts.
TEST (StndlPluginHolder, KeepsTheDeviceSetupAndTheMuteChoiceUnderTheirKeys)
{
    juce::PropertySet settings;
    {
        HolderOnFakeDevice h (&settings);
        h.setMuted (false);
    }
    // Nothing chosen by the user: no explicit setup to keep.
    EXPECT_EQ (settings.getValue ("audioSetup", "missing"), "");

    {
        HolderOnFakeDevice h (&settings);
        EXPECT_FALSE ((bool) h.holder.shouldMuteInput.getValue());
        auto setup = h.holder.deviceManager.getAudioDeviceSetup();
        // With the default flag left on, the manager would choose the input channels itself and
        // ignore the bits set below.
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        setup.inputChannels.setBit (1); // the user's choice: the second input only
        // Passing true marks the setup as chosen by the user, which makes the manager keep an
        // explicit state to store. An empty string is its answer for success.
        EXPECT_EQ (h.holder.deviceManager.setAudioDeviceSetup (setup, true), "");
    }

    const auto setup = juce::parseXML (settings.getValue ("audioSetup"));
    ASSERT_NE (setup, nullptr) << settings.getValue ("audioSetup");
    EXPECT_TRUE (setup->hasTagName ("DEVICESETUP"));
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "Fake");
    EXPECT_EQ (settings.getValue ("shouldMuteInput"), "0");

    // The stored choice is the next start's: unmuted now; and muted again without the key.
    {
        HolderOnFakeDevice h (&settings);
        EXPECT_FALSE ((bool) h.holder.shouldMuteInput.getValue());
        EXPECT_GT (measuredInputLevel (h), -1.0f);
        h.setMuted (true);
    }
    EXPECT_EQ (settings.getValue ("shouldMuteInput"), "1");

    // With the key gone the holder must fall back to muted, although the last choice and the first
    // holder's choice were both made explicitly.
    settings.removeValue ("shouldMuteInput");
    HolderOnFakeDevice h (&settings);
    EXPECT_TRUE ((bool) h.holder.shouldMuteInput.getValue());
}

TEST (StndlPluginHolder, TheEffectStateIsStoredAsJuceBase64TextAndRestoredByTheNextHolder)
{
    juce::PropertySet settings;
    juce::MemoryBlock expected;
    {
        HolderOnFakeDevice h (&settings);
        h.setParameter ("drive", 0.8f);
        h.setParameter ("warmth", 0.1f);
        copperhaze::test::runPendingMessages();
        EXPECT_FALSE (settings.containsKey ("filterState")); // only the quit paths store it
        h.holder.savePluginState();
        // Taken from the same processor with no change since the save, so the stored text has to
        // decode to exactly these bytes.
        h.holder.processor->getStateInformation (expected);
    }

    // The decimal byte count, a dot, then JUCE's own 6-bit alphabet (not RFC 4648).
    const auto text = settings.getValue ("filterState");
    EXPECT_EQ (text.upToFirstOccurrenceOf (".", false, false), juce::String ((int) expected.getSize()));
    EXPECT_TRUE (text.fromFirstOccurrenceOf (".", false, false)
                     .containsOnly (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"));
    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (text));
    EXPECT_EQ (decoded, expected);

    // Building a holder on the same settings is all it takes to restore; neither parameter is set
    // on this one.
    HolderOnFakeDevice next (&settings);
    EXPECT_NEAR (next.parameter ("drive"), 0.8f, 1.0e-6f);
    EXPECT_NEAR (next.parameter ("warmth"), 0.1f, 1.0e-6f);
}

TEST (StndlPluginHolder, AStoredStateItCannotReadLeavesTheDefaultState)
{
    juce::PropertySet reference;
    float defaultDrive = 0.0f;
    juce::String validText;
    {
        HolderOnFakeDevice h (&reference);
        defaultDrive = h.parameter ("drive");
        // Picks the value on the far side of the default, at least 0.4 away from it, so a restored
        // state cannot be mistaken for the default one.
        h.setParameter ("drive", defaultDrive > 0.5f ? 0.1f : 0.9f);
        h.holder.savePluginState();
        validText = reference.getValue ("filterState");
    }
    const auto dot = validText.indexOfChar ('.');

    // A byte count beyond what the text holds would make JUCE's decoder reserve that much before
    // reading a character: such texts are refused, not decoded.
    const juce::String texts[] = {
        "",
        "garbage",
        "0.",
        ".AAAA",
        "-5.AAAA",
        "4000000000.AAAA",
        "99999999999999999999.AAAA",
        "7.AAAA", // 4 characters carry 3 bytes
        juce::String (validText.substring (0, dot).getIntValue() + 1) + validText.substring (dot),
        validText.substring (0, dot) + ".AB!D",
    };

    // Every text gets its own settings and holder, as the state is read while the holder is built.
    // The last two texts are valid ones spoiled in one part: the count raised by one, and the
    // right count before a payload that does not fit it.
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substring (0, 40).toStdString());
        juce::PropertySet settings;
        settings.setValue ("filterState", text);
        HolderOnFakeDevice h (&settings);
        EXPECT_EQ (h.parameter ("drive"), defaultDrive);
    }

    EXPECT_FALSE (cmn::StndlPluginHolder::decodeStoredState ("4000000000.AAAA").has_value());
    EXPECT_FALSE (cmn::StndlPluginHolder::decodeStoredState ("-1.AAAA").has_value());
    // Four characters of 6 bits are 24 bits, so a count of 3 fits the text exactly and is
    // accepted.
    const auto three = cmn::StndlPluginHolder::decodeStoredState ("3.AAAA");
    ASSERT_TRUE (three.has_value());
    EXPECT_EQ (three->getSize(), 3u);

    // Counterpart to the loop above: the unspoiled text does change the drive, so the defaults
    // seen there come from refusal and not from a restore that never works.
    HolderOnFakeDevice restored (&reference);
    EXPECT_NE (restored.parameter ("drive"), defaultDrive);
}

// With null settings both save calls must simply return, the input starts muted as with empty
// settings, and the device is opened all the same.
TEST (StndlPluginHolder, WithoutSettingsNothingIsReadOrWritten)
{
    HolderOnFakeDevice h (nullptr);
    EXPECT_TRUE ((bool) h.holder.shouldMuteInput.getValue());
    h.holder.savePluginState();
    h.holder.saveAudioDeviceState();
    EXPECT_NE (h.holder.deviceManager.getCurrentAudioDevice(), nullptr);
}

TEST (StndlPluginHolder, StateFilesRoundTripAndFailuresLeaveTheProcessorUnchanged)
{
    // createTempFile only finds an unused name and creates nothing, so the folder has to be made
    // explicitly.
    const auto folder = juce::File::createTempFile ("stndl-state");
    ASSERT_TRUE (folder.createDirectory());

    juce::PropertySet settings;
    HolderOnFakeDevice h (&settings);
    h.setParameter ("drive", 0.25f);
    const auto file = folder.getChildFile ("state.bin");
    ASSERT_TRUE (h.holder.saveStateToFile (file));

    h.setParameter ("drive", 0.75f);
    ASSERT_TRUE (h.holder.loadStateFromFile (file));
    EXPECT_NEAR (h.parameter ("drive"), 0.25f, 1.0e-6f);

    // The successful load left the drive at 0.25. Moving it away again lets the check below notice
    // a failed load that still applied the saved state.
    h.setParameter ("drive", 0.75f);
    EXPECT_FALSE (h.holder.loadStateFromFile (folder.getChildFile ("missing.bin")));
    EXPECT_FALSE (h.holder.loadStateFromFile (folder));
    EXPECT_NEAR (h.parameter ("drive"), 0.75f, 1.0e-6f);

    // A file in a folder that cannot be made (its parent is a file) cannot be written.
    EXPECT_FALSE (h.holder.saveStateToFile (file.getChildFile ("inside-a-file.bin")));

    EXPECT_TRUE (folder.deleteRecursively());
}

// The order is stop, delete, create, start: the player lets go of the processor before it is
// destroyed and gets the new one only once it exists.
TEST (StndlPluginHolder, ResettingTheProcessorStartsItFreshAndPlaysOn)
{
    juce::PropertySet settings;
    settings.setValue ("shouldMuteInput", false);
    HolderOnFakeDevice h (&settings);
    const auto defaultDrive = h.parameter ("drive");
    h.setParameter ("drive", defaultDrive > 0.5f ? 0.1f : 0.9f);
    // Puts a non-default drive into the settings, so the default seen at the end depends on the
    // stored state being removed.
    h.holder.savePluginState();

    h.holder.stopPlaying();
    h.holder.deletePlugin();
    EXPECT_EQ (h.holder.processor, nullptr);
    juce::AudioBuffer<float> input = fullScaleSine (256), output (2, 256);
    EXPECT_TRUE (h.device().process (input, output)); // no processor: the player plays nothing

    // Removed before the new processor is made, so there is no stored drive left for it to pick
    // up.
    settings.removeValue ("filterState");
    h.holder.createPlugin();
    h.holder.startPlaying();
    EXPECT_EQ (h.parameter ("drive"), defaultDrive);
    // Hearing the input again shows that the new processor is connected to the device that kept
    // running, and that the unmuted choice survived the reset.
    EXPECT_GT (measuredInputLevel (h), -1.0f);
}

} // namespace
