// Construction, parameters, the gain law and the path from a parameter change to its smoothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "cmn/core/PresetFiles.h"
#include "tests/common/BypassTexts.h"
#include "tests/unit/processor/ProbeProcessor.h"

using namespace copperhaze::test;

namespace
{
const char* const parameterIds[] = { "in_level", "bypass", "out_level", "warmth", "drive", "extra_heat", "level" };

// Goes from the normalised value through the unnormalised one to what the audio code uses. A
// "level" at 0.5 becomes 50 and stays 50, while "in_level" at about 0.7408 stays 0.7408 and then
// becomes a gain of 1.
float processingValueOfCurrent (ProbeProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);
    return processor.getParameterProcessingValue (id, parameter->convertFrom0to1 (parameter->getValue()));
}
}

TEST (ProcessorConstruction, LayoutHoldsTheFrameAndEffectParametersInOrder)
{
    ProbeProcessor processor;
    const auto& parameters = processor.getParameters();
    // This has to stop the test on failure, because the loop below indexes seven entries.
    ASSERT_EQ (parameters.size(), 7);

    const struct
    {
        const char* id;
        const char* name;
        const char* label;
        // Defaults are normalised, so 0.5 for an effect parameter means 50 on its 0 to 100 scale.
        float defaultValue;
    } expected[] = {
        { "in_level", "Input", "", std::exp (-0.3f) },
        { "bypass", "Bypass", "", 0.0f },
        { "out_level", "Output", "", std::exp (-0.3f) },
        { "warmth", "Warmth", "Warmth", 0.5f },
        { "drive", "Drive", "Drive", 0.5f },
        { "extra_heat", "ExtraHeat", "ExtraHeat", 0.0f },
        { "level", "Level", "Level", 0.5f },
    };

    for (int i = 0; i < 7; ++i)
    {
        // The processor hands out base class pointers. The ID and the default in this form need
        // the ranged type, and a null result means that a parameter of another kind was added.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (expected[i].id);

        EXPECT_EQ (parameter->paramID, expected[i].id);
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_EQ (parameter->getLabel(), expected[i].label);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_NEAR (parameter->getDefaultValue(), expected[i].defaultValue, 1.0e-7f);
        EXPECT_NEAR (parameter->getValue(), expected[i].defaultValue, 1.0e-7f);
    }

    EXPECT_EQ (parameters[0]->getCategory(), juce::AudioProcessorParameter::inputGain);
    EXPECT_EQ (parameters[2]->getCategory(), juce::AudioProcessorParameter::outputGain);
    EXPECT_EQ (processor.getBypassParameter(), parameters[1]);

    // Gains span 0..1 unsnapped; effect values 0..100 in whole steps.
    auto* input = processor.parameters.getParameter ("in_level");
    // The value has more decimals than a coarse step would keep, so any snapping would change it.
    // For drive below, 0.333 maps to 33.3 and snaps to 33.
    EXPECT_FLOAT_EQ (input->convertFrom0to1 (0.123456f), 0.123456f);
    auto* drive = processor.parameters.getParameter ("drive");
    EXPECT_FLOAT_EQ (drive->convertFrom0to1 (0.333f), 33.0f);
    EXPECT_FLOAT_EQ (drive->convertFrom0to1 (1.0f), 100.0f);
    EXPECT_TRUE (drive->isAutomatable());
}

TEST (ProcessorConstruction, EffectParameterFactoriesAppendTheirSuffixToIdAndName)
{
    // The factories are called without a processor instance, and each hands back an owned
    // parameter. An empty suffix must leave the ID and name as they are.
    const struct
    {
        std::unique_ptr<juce::AudioParameterFloat> parameter;
        const char* id;
        const char* name;
    } cases[] = {
        { CopperhazeProcessor::createWarmthParameter ("_b"), "warmth_b", "Warmth_b" },
        { CopperhazeProcessor::createDriveParameter ("2"), "drive2", "Drive2" },
        { CopperhazeProcessor::createExtraHeatParameter ({}), "extra_heat", "ExtraHeat" },
        { CopperhazeProcessor::createLevelParameter ("_x"), "level_x", "Level_x" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.parameter->paramID, c.id);
        EXPECT_EQ (c.parameter->getName (100), c.name);
    }
}

TEST (ProcessorConstruction, StartsWithOnePendingUpdateAndEverySmoothedValueAtRest)
{
    ProbeProcessor processor;
    EXPECT_TRUE (processor.isUpdatePending());

    // Before and after the first update: no ramp, each value at its processing value.
    for (int round = 0; round < 2; ++round)
    {
        for (auto* id : parameterIds)
        {
            auto* state = processor.findParamState (id);
            ASSERT_NE (state, nullptr) << id;
            EXPECT_FALSE (state->smoothed.isSmoothing()) << id;
            EXPECT_EQ (state->smoothed.getCurrentValue(), processingValueOfCurrent (processor, id)) << id;
            EXPECT_EQ (state->smoothed.getTargetValue(), state->smoothed.getCurrentValue()) << id;
        }

        // In the second round nothing is pending any more, so this call does nothing and the check
        // after it still holds.
        processor.deliverUpdates();
        EXPECT_FALSE (processor.isUpdatePending());
    }

    // The default position e^-0.3 stands for 0 dB, so the smoothed value is a gain of 1 and not
    // the position 0.74.
    EXPECT_NEAR (processor.findParamState ("in_level")->smoothed.getCurrentValue(), 1.0f, 1.0e-7f);
    EXPECT_NEAR (processor.findParamState ("out_level")->smoothed.getCurrentValue(), 1.0f, 1.0e-7f);
    EXPECT_EQ (processor.findParamState ("level")->smoothed.getCurrentValue(), 50.0f);
    EXPECT_EQ (processor.findParamState ("extra_heat")->smoothed.getCurrentValue(), 0.0f);
}

TEST (ProcessorGainLaw, GainPositionsTurnIntoLinearGainsEffectValuesPassUnchanged)
{
    ProbeProcessor processor;

    // Positions follow dB = 20 * (ln x + 0.3): x = 1 gives +6, and x = e^-3 gives 20 * -2.7 = -54.
    // Effect values outside 0 to 100 and unknown IDs come back unchanged, without clamping.
    const struct
    {
        const char* id;
        float value;
    } cases[] = {
        { "in_level", 1.0f },             // +6 dB
        { "in_level", std::exp (-0.3f) }, // 0 dB
        { "out_level", 0.5f },
        { "out_level", std::exp (-3.0f) }, // -54 dB
        { "in_level", std::exp (-5.29f) }, // -99.8 dB, still sound
        { "in_level", 0.004f },            // below e^-5.3: silence
        { "out_level", 0.0f },
        { "in_level", -0.5f },
        { "warmth", 37.0f },
        { "drive", 1234.5f },
        { "level", -3.0f },
        { "no_such_id", 0.25f },
    };

    for (const auto& c : cases)
    {
        // The underscore matters: "level" is an effect value and must not match, while "in_level"
        // and "out_level" do.
        const bool isGain = juce::String (c.id).endsWith ("_level");
        const double expected = isGain ? gainOfPosition (c.value) : (double) c.value;
        const auto actual = processor.getParameterProcessingValue (c.id, c.value);

        // Silence must be exactly zero. Other values get a relative tolerance, because a gain near
        // -99.8 dB is only about 0.00001 and a fixed tolerance could hide a large error.
        if (expected == 0.0)
            EXPECT_EQ (actual, 0.0f) << c.id << " " << c.value;
        else
            EXPECT_NEAR (actual, expected, std::abs (expected) * 2.0e-6) << c.id << " " << c.value;
    }

    EXPECT_NEAR (processor.getParameterProcessingValue ("in_level", 1.0f), 1.9953f, 1.0e-4f);
    EXPECT_NEAR (processor.getParameterProcessingValue ("in_level", std::exp (-0.3f)), 1.0f, 1.0e-7f);
}

//==============================================================================
class ParameterSmoothingTest : public testing::TestWithParam<std::pair<double, int>>
{};

TEST_P (ParameterSmoothingTest, ANewValueRampsOverFiftyMilliseconds)
{
    // The step count is the rate times 0.05 s, for example 48000 * 0.05 = 2400.
    const auto [rate, steps] = GetParam();
    ProbeProcessor processor;
    processor.prepareStereo (rate, 64);
    // Clears the update left from construction, so that the next one carries only the change made
    // below.
    processor.deliverUpdates();

    processor.setRaw ("in_level", 1.0f);
    processor.deliverUpdates();

    const double target = gainOfPosition (1.0);
    auto& smoothed = processor.findParamState ("in_level")->smoothed;
    // One sample short of the full ramp, and sent as a single block far longer than the 64 samples
    // prepared for. The ramp must advance by the samples actually processed.
    juce::AudioBuffer<float> block (2, steps - 1);
    block.clear();
    processor.process (block);

    EXPECT_TRUE (smoothed.isSmoothing());
    // The ramp is linear from gain 1. At 48 kHz, after 2399 of 2400 steps, it stands at about
    // 1.9949 against a target of 1.9953. The tolerance is wider than one step, so the smoothing
    // check above is what proves that the ramp has not ended.
    EXPECT_NEAR (smoothed.getCurrentValue(), 1.0 + (target - 1.0) * (steps - 1) / steps, 1.0e-3);

    // The one remaining sample must finish the ramp.
    block.setSize (2, 1);
    block.clear();
    processor.process (block);

    EXPECT_FALSE (smoothed.isSmoothing());
    EXPECT_NEAR (smoothed.getCurrentValue(), target, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Rates, ParameterSmoothingTest,
                          testing::Values (std::make_pair (44100.0, 2205), std::make_pair (48000.0, 2400),
                                           std::make_pair (96000.0, 4800)));

TEST (ParameterSmoothing, TheSameValueTwiceStartsNoNewRamp)
{
    ProbeProcessor processor;
    processor.prepareStereo (48000.0, 256);
    processor.deliverUpdates();

    processor.setRaw ("in_level", 1.0f);
    processor.deliverUpdates();

    // Stops the ramp 1000 samples into its 2400, so that a restart would be visible later.
    juce::AudioBuffer<float> block (2, 1000);
    block.clear();
    processor.process (block);

    auto& smoothed = processor.findParamState ("in_level")->smoothed;
    ASSERT_TRUE (smoothed.isSmoothing());

    // The same value again, through the listener as a host's repeated automation point would.
    processor.parameterChanged ("in_level", 1.0f);
    processor.deliverUpdates();

    // The ramp goes on where it was and ends 2400 samples after it began, not later.
    block.setSize (2, 1400);
    block.clear();
    processor.process (block);
    EXPECT_FALSE (smoothed.isSmoothing());
    EXPECT_NEAR (smoothed.getCurrentValue(), gainOfPosition (1.0), 1.0e-6);

    // At rest, the same value again leaves it at rest.
    processor.parameterChanged ("in_level", 1.0f);
    processor.deliverUpdates();
    block.setSize (2, 1);
    processor.process (block);
    EXPECT_FALSE (smoothed.isSmoothing());
}

TEST (ParameterSmoothing, TargetsMoveWhenTheNextBlockStartsAndUnknownIdsAreIgnored)
{
    ProbeProcessor processor;
    processor.prepareStereo (48000.0, 256);
    // Without this the construction update would still be pending, and the check after the unknown
    // ID could not pass.
    processor.deliverUpdates();

    processor.parameterChanged ("not_a_parameter", 1.0f);
    EXPECT_FALSE (processor.isUpdatePending());

    processor.setRaw ("level", 10.0f);
    EXPECT_TRUE (processor.isUpdatePending());
    // A change first only flags an update. The smoother keeps its old target of 50 until the
    // update has been delivered and a block has started.
    EXPECT_EQ (processor.findParamState ("level")->smoothed.getTargetValue(), 50.0f);

    processor.deliverUpdates();
    juce::AudioBuffer<float> block (2, 16);
    block.clear();
    // The block picks up the new value, so the target moves here, on the thread that processes
    // audio.
    processor.process (block);
    EXPECT_EQ (processor.findParamState ("level")->smoothed.getTargetValue(), 10.0f);
}

//==============================================================================
TEST (ParameterText, BypassShowsOnOrOffAndReadsOnlyOnAndOn)
{
    ProbeProcessor processor;
    auto* bypass = processor.parameters.getParameter ("bypass");

    EXPECT_EQ (bypass->getText (1.0f, 100), "On");
    EXPECT_EQ (bypass->getText (0.0f, 100), "Off");
    EXPECT_EQ (bypass->getText (1.0f, 1), "On"); // the length limit does not cut it
    EXPECT_EQ (bypass->getText (0.0f, 2), "Off");

    // The table pairs each text with the value expected when it is read back.
    for (const auto& c : bypassTexts())
        EXPECT_EQ (bypass->getValueForText (c.text), c.value) << "'" << c.text << "'";
}

TEST (ParameterText, EffectValuesUseTheHostsLengthAsDecimalsWithoutTrailingZeros)
{
    ProbeProcessor processor;

    // The maximum length is taken as a count of decimals. 50 with 8 decimals is "50.00000000", and
    // dropping the trailing zeros leaves "50." with its point. At length 0 there is no point, and
    // the zero that belongs to 50 must stay.
    const struct
    {
        const char* id;
        float normalised;
        int maximumLength;
        const char* text;
    } cases[] = {
        { "warmth", 0.5f, 8, "50." },
        { "warmth", 0.5f, 0, "50" }, // JUCE's own formatting has no decimals here
        { "drive", 0.5f, 2, "50." },
        { "level", 1.0f, 8, "100." },
        { "level", 0.0f, 3, "0." },
        { "extra_heat", 0.01f, 1, "1." },
        { "extra_heat", 0.37f, 1024, "37." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.parameters.getParameter (c.id)->getText (c.normalised, c.maximumLength), c.text)
            << c.id << " " << c.normalised << " " << c.maximumLength;

    // Gains keep JUCE's default text.
    EXPECT_EQ (processor.parameters.getParameter ("in_level")->getText (std::exp (-0.3f), 100), "0.7408182");
}

//==============================================================================
TEST (ProcessorConstruction, DefaultStateAndBothSlotsAgreeIncludingTheUid)
{
    ProbeProcessor processor;
    auto* defaultState = processor.getDefaultStateXml();
    ASSERT_NE (defaultState, nullptr);

    EXPECT_EQ (defaultState->getTagName(), "Verkano-CopperhazeEx");
    // Seven parameters and the uid make eight attributes, so adding a parameter changes this
    // count.
    EXPECT_EQ (defaultState->getNumAttributes(), 8);
    EXPECT_EQ (defaultState->getStringAttribute ("uid"), processor.getCurrentPresetUid());
    EXPECT_EQ (processor.getCurrentPresetUid().length(), 38);

    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        // The state stores normalised values, for example 0.5 and not 50 for drive. The fallback
        // of -1 lies outside 0 to 1, so a missing attribute fails the comparison.
        EXPECT_EQ (defaultState->getDoubleAttribute (id, -1.0), (double) parameter->getValue()) << id;
    }

    for (const auto& slot : { processor.getABSlot (0), processor.getABSlot (1) })
    {
        EXPECT_EQ (slot.getTagName(), defaultState->getTagName());
        // Passing false makes the order of attributes count too, so the slots must match the
        // default state in order as well as in content.
        EXPECT_TRUE (slot.isEquivalentTo (defaultState, false));
    }

    EXPECT_EQ (processor.getCurrentABState(), 0);
}

TEST (ProcessorConstruction, CurrentInstanceIsTheLastConstructedWhileItLives)
{
    auto first = std::make_unique<ProbeProcessor>();
    EXPECT_EQ (cmn::PluginProcessor::getCurrentInstance(), first.get());

    auto second = std::make_unique<ProbeProcessor>();
    EXPECT_EQ (cmn::PluginProcessor::getCurrentInstance(), second.get());

    second.reset();
    // Destroying the current instance leaves none. The pointer does not fall back to the first
    // one, although that is still alive.
    EXPECT_EQ (cmn::PluginProcessor::getCurrentInstance(), nullptr);
    EXPECT_NE (first, nullptr);
}

TEST (ProcessorConstruction, CurrentInstanceStaysReadableWhileHostThreadsConstructInstances)
{
    // Hosts create instances on threads of their own while the message thread may ask for the
    // current one. Every answer is one of the instances (or none yet), never a torn value.
    constexpr int threadCount = 4, perThread = 6;
    // Each thread appends only to its own list, so the lists need no lock.
    std::vector<std::unique_ptr<ProbeProcessor>> made[threadCount];
    std::atomic<int> running { threadCount };
    std::vector<std::thread> threads;

    // The index is captured by value, because the loop changes it while the threads are already
    // running.
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back ([&made, &running, t] {
            for (int i = 0; i < perThread; ++i)
                made[t].push_back (std::make_unique<ProbeProcessor>());

            --running;
        });

    std::vector<cmn::PluginProcessor*> seen;

    // Polls for as long as some thread is still constructing. The answers are only stored here,
    // since the set of valid addresses is not known until all threads are done.
    while (running > 0)
        seen.push_back (cmn::PluginProcessor::getCurrentInstance());

    // Joining first makes the lists safe to read from this thread.
    for (auto& thread : threads)
        thread.join();

    std::set<cmn::PluginProcessor*> all;

    for (auto& list : made)
        for (auto& processor : list)
            all.insert (processor.get());

    // All 24 instances (4 * 6) are alive at once, so no address can have been reused and each must
    // be distinct.
    ASSERT_EQ (all.size(), (size_t) (threadCount * perThread));
    // Which thread finishes last is left open, so the test only asks that the current instance is
    // one of those made.
    EXPECT_EQ (all.count (cmn::PluginProcessor::getCurrentInstance()), 1u);

    for (auto* p : seen)
        EXPECT_TRUE (p == nullptr || all.count (p) == 1);

    for (auto& list : made)
        list.clear();

    EXPECT_EQ (cmn::PluginProcessor::getCurrentInstance(), nullptr);
}

TEST (ProcessorConstruction, AnswersTheHostsFixedQuestions)
{
    ProbeProcessor processor;

    EXPECT_EQ (processor.getName(), "Verkano-CopperhazeEx");
    EXPECT_EQ (processor.getPluginDisplayName(), "Verkano-CopperhazeEx");
    EXPECT_EQ (processor.pluginIdentifier, "com.verkano.copperhaze");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getAnalyserFlags(), 7);
    EXPECT_EQ (processor.getIconResourceId(), 9);
    EXPECT_EQ (processor.getPresetFileExtension(), ".cz_preset");
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Stereo In");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Stereo Out");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getEditorSize().width, -1);
    EXPECT_EQ (processor.getEditorSize().height, -1);
    EXPECT_EQ (processor.getControlPanelPosition(), juce::Point<float> (0.5f, 0.0f));
    EXPECT_EQ (processor.gridFrequencies.front(), 20.0f);
    EXPECT_EQ (processor.gridFrequencies.back(), 20000.0f);
}

TEST (ProcessorConstruction, ShowDialogInEditorWithoutAnEditorReturnsFalse)
{
    ProbeProcessor processor;
    // Without an editor there is nothing to host the dialog, so this precondition is what the
    // expected false rests on.
    ASSERT_EQ (processor.getActiveEditor(), nullptr);

    // The content stays owned here and only a raw pointer is passed, so the refused call must not
    // delete it.
    auto content = std::make_unique<juce::Component>();
    EXPECT_FALSE (processor.showDialogInEditor ("Title", content.get(), cmn::FullClientDialogOptions::forMessageBox()));
}

TEST (ProcessorBuses, AcceptsMonoAndStereoWithEqualInputAndOutputOnly)
{
    ProbeProcessor processor;
    using Set = juce::AudioChannelSet;

    // The 5.1 and quadraphonic rows have equal sides and are still refused, so equality alone is
    // not enough. A disabled bus on either side is refused too.
    const struct
    {
        Set input, output;
        bool supported;
    } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        // This goes through JUCE's public check, which reaches the probe's override. Its
        // accept-any switch is off by default, so the product's own rule decides.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}
