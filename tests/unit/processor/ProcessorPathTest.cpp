// The frame's processing path in-process: what a host cannot reach from outside (the host's own
// bypass call, extra output channels, the dry copy, the analyser accessors) and the mends for
// hosts that process before the message thread runs or hand over broken values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cmn/spectrum/SpectrumPath.h"
#include "tests/unit/processor/ProbeProcessor.h"

using namespace copperhaze::test;

namespace
{
// Drives a ProbeProcessor directly with noise blocks and compares the output samples with the
// input. Two settings make the expected output exact: bypass on gives back the input, and level 0
// leaves only the dry share of the crossfade. silenceEffectAndSettle brings a processor to the
// second state with its bypass ramp resting at 1, so the tests that call it know the mix at their
// first sample. The remaining tests check analyser results, listener calls and, through allFinite,
// the output after out-of-range parameter values.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    // A buffer with no channels or no samples skips the loops and counts as finite.
    return true;
}

/** Level 0 silences the effect; processes until the fade-in after preparing has ended. */
void silenceEffectAndSettle (ProbeProcessor& processor)
{
    processor.setRaw ("level", 0.0f);
    processor.deliverUpdates();
    processor.prepareStereo (48000.0, 512); // ramps end at once at their targets
    // 4096 samples outlast the 3600-sample ramp that the dry copy test steps through, so the ramp
    // has come to rest.
    processor.run (makeNoise (2, 4096, 0.5f, 1), 512);
    ASSERT_FALSE (processor.bypassRamp.isSmoothing());
    ASSERT_EQ (processor.bypassRamp.getCurrentValue(), 1.0f);
}
}

TEST (ProcessingPath, ProcessingBeforeTheMessageThreadRanGivesTheRightGain)
{
    // A host may prepare and process before JUCE's message thread delivered the first update.
    ProbeProcessor processor;
    // Proves the premise: no update has been delivered yet. The same check after the run shows
    // that processing did not rely on a delivery.
    ASSERT_TRUE (processor.isUpdatePending());

    processor.parameters.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    // Bypass is already on when the ramps are set up, so the output must be dry from sample 0,
    // with no crossfade out of the effect.
    processor.prepareStereo (48000.0, 256);

    const auto in = makeNoise (2, 256, 0.5f, 2);
    const auto out = processor.run (in, 256);
    EXPECT_TRUE (processor.isUpdatePending());

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR (out.getSample (channel, i), in.getSample (channel, i), 1.0e-6f) << i;
}

TEST (ProcessingPath, AHostBypassedBlockIsDryAndTheNextBlockRunsTheEffectAgain)
{
    ProbeProcessor processor;
    silenceEffectAndSettle (processor);

    const auto in = makeNoise (2, 512, 0.5f, 3);
    juce::MidiBuffer midi;

    auto bypassed = in;
    processor.processBlockBypassed (bypassed, midi);
    EXPECT_FALSE (processor.hostBypassed);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (bypassed.getSample (channel, i), in.getSample (channel, i), 1.0e-6f) << i;

    auto processed = in;
    processor.processBlock (processed, midi);
    // Exactly zero over the whole block also shows that the bypassed block left the ramp at 1: a
    // crossfade starting here would let some of the input through.
    EXPECT_EQ (processed.getMagnitude (0, 512), 0.0f); // the silenced effect ran
}

TEST (ProcessingPath, ExtraOutputChannelsAreClearedBeforeAnythingElse)
{
    ProbeProcessor processor;
    processor.acceptAnyLayout = true;

    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (monoToStereo));
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 2);

    // A magnitude is never negative, so the check for 0 fails if the hook is never called.
    float secondChannelPeakSeenByHook = -1.0f;
    {
        // The inner scope gives the lock back before any processing. A juce::SpinLock is not
        // re-entrant, so taking it again on the same thread while it is held would hang.
        const juce::SpinLock::ScopedLockType sl (processor.hookLock);
        processor.preProcessHook = [&] (juce::AudioBuffer<float>& block) {
            secondChannelPeakSeenByHook = block.getMagnitude (1, 0, block.getNumSamples());
        };
    }

    processor.parameters.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    processor.prepareStereo (48000.0, 256);

    auto buffer = makeNoise (2, 256, 0.5f, 4);
    const auto left = makeNoise (2, 256, 0.5f, 4);
    // Made loud so that any leftover of this channel reaching the left one would far exceed the
    // 1.0e-6 tolerance.
    buffer.applyGain (1, 0, 256, 100.0f); // whatever the host left there
    processor.process (buffer);

    EXPECT_EQ (secondChannelPeakSeenByHook, 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 256), 0.0f);

    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), left.getSample (0, i), 1.0e-6f) << i;
}

TEST (ProcessingPath, TheDryCopyFollowsTheShapeOfEveryBlock)
{
    ProbeProcessor processor;
    silenceEffectAndSettle (processor);

    // Bypass on: the crossfade mixes the dry copy in, so every sample of it must be current.
    processor.parameters.getParameter ("bypass")->setValueNotifyingHost (1.0f);

    // The lengths grow past the prepared 512, shrink, grow again and shrink again. Wet falls to
    // 2576/3600 = 0.716 after 1024 samples and 0.688 after 100 more, reaches 0 about 2476 samples
    // into the third block, and leaves the last 7 samples fully dry.
    for (int length : { 1024, 100, 3000, 7 })
    {
        auto buffer = makeNoise (2, length, 0.5f, length);
        const auto in = buffer;
        // Read before processing, which moves the ramp on.
        const float wetBefore = processor.bypassRamp.getCurrentValue();

        processor.process (buffer);

        EXPECT_EQ (processor.dryBuffer.getNumSamples(), length);
        EXPECT_EQ (processor.dryBuffer.getNumChannels(), 2);

        // The effect is silent, so the output is the dry share (1 - wet) of the input.
        float wet = wetBefore;
        // A full fade takes 3600 samples, which is 75 ms at 48 kHz.
        const float step = -1.0f / 3600.0f;

        for (int i = 0; i < length; ++i)
        {
            // The step comes before the sample is mixed, so the first sample already has a dry
            // share of 1/3600.
            wet = juce::jmax (0.0f, wet + step);

            for (int channel = 0; channel < 2; ++channel)
                ASSERT_NEAR (buffer.getSample (channel, i), (1.0f - wet) * in.getSample (channel, i), 2.0e-4f)
                    << length << ": " << i;
        }
    }
}

TEST (ProcessingPath, AnalyserLevelIsTheFloorWithTheEffectsFlags)
{
    ProbeProcessor processor;
    EXPECT_EQ (processor.getAnalyserLevel (true), -100.0f);
    EXPECT_EQ (processor.getAnalyserLevel (false), -100.0f);

    processor.prepareStereo (48000.0, 512);
    processor.run (makeNoise (2, 48000, 0.5f, 5), 512);

    // Flags 7 ask for spectra only, no level.
    EXPECT_EQ (processor.getAnalyserFlags(), 7);
    // A second of noise has gone through by now, so the floor here does not come from missing
    // input.
    EXPECT_EQ (processor.getAnalyserLevel (true), -100.0f);
    EXPECT_EQ (processor.getAnalyserLevel (false), -100.0f);

    juce::Path path;
    EXPECT_TRUE (cmn::getAnalyserPath (processor, path, { 0.0f, 0.0f, 400.0f, 200.0f }, 2.0f, true));

    processor.releaseResources();
    // Gives the path some content, so that finding it empty afterwards proves the call cleared it.
    path.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE (cmn::getAnalyserPath (processor, path, { 0.0f, 0.0f, 400.0f, 200.0f }, 2.0f, false));
    EXPECT_TRUE (path.isEmpty());
    EXPECT_FALSE (processor.hasNewAnalyserData());
}

TEST (ProcessingPath, PrepareAndReleaseMarkTheProcessorAndTellItsListeners)
{
    // Declared before the processor and so destroyed after it: the registered pointer stays valid
    // throughout.
    struct CountingListener : cmn::PluginProcessor::StateListener
    {
        void processorStateChanged() override { ++calls; }
        int calls = 0;
    } listener;

    ProbeProcessor processor;
    processor.addStateListener (&listener);
    EXPECT_FALSE (processor.isPrepared);

    processor.prepareStereo (44100.0, 128);
    EXPECT_TRUE (processor.isPrepared);
    EXPECT_EQ (listener.calls, 1);

    processor.releaseResources();
    EXPECT_FALSE (processor.isPrepared);
    EXPECT_EQ (listener.calls, 2);

    processor.removeStateListener (&listener);
    processor.prepareStereo (44100.0, 128);
    // Still 2 after another prepare, so a removed listener is no longer told.
    EXPECT_EQ (listener.calls, 2);
}

//==============================================================================
class BrokenParameterValueTest : public testing::TestWithParam<float>
{};

TEST_P (BrokenParameterValueTest, NeverGivesANonFiniteOutput)
{
    const float value = GetParam();

    for (auto* id : { "in_level", "out_level", "warmth", "drive", "extra_heat", "level", "bypass" })
    {
        SCOPED_TRACE (id);
        // A new processor for each parameter keeps a broken value from carrying over into the next
        // case.
        ProbeProcessor processor;
        processor.prepareStereo (48000.0, 256);
        processor.deliverUpdates();
        processor.run (makeNoise (2, 1024, 0.5f, 6), 256);

        // As a host would hand it over (normalised) and as a restored state could leave it.
        processor.parameters.getParameter (id)->setValueNotifyingHost (value);
        processor.deliverUpdates();
        EXPECT_TRUE (allFinite (processor.run (makeNoise (2, 8192, 0.9f, 7), 256)));

        processor.parameterChanged (id, value);
        processor.deliverUpdates();
        // Preparing again puts the ramps straight at their targets, so a broken target would act
        // from the first sample instead of being approached slowly.
        processor.prepareStereo (48000.0, 256);
        EXPECT_TRUE (allFinite (processor.run (makeNoise (2, 8192, 0.9f, 8), 256)));

        // The output alone could hide a non-finite target, so the stored one is checked as well.
        EXPECT_TRUE (std::isfinite (processor.findParamState (id)->smoothed.getTargetValue()));
    }
}

// NaN makes every ordered comparison false, so a clamp built on comparisons can let it through. -1
// and 2 lie outside the normalised range 0 to 1; 1.0e30 is finite, but its square overflows a
// float; -1.0e-30 is only just below zero.
INSTANTIATE_TEST_SUITE_P (Values, BrokenParameterValueTest,
                          testing::Values (std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity(),
                                           -1.0f, 2.0f, 1.0e30f, -1.0e-30f));
