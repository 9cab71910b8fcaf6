// The whole effect in process: parameters set as a host or the editor sets them, the processor's
// own smoothing and work buffer, compared with the reference of the formulas.
#include <gtest/gtest.h>

#include "plugin/CopperhazeProcessor.h"
#include "plugin/StageNoise.h"
#include "tests/common/CopperhazeReference.h"
#include "tests/unit/dsp/DspTestSignals.h"

using namespace copperhaze::test;
namespace ref = copperhaze::test::reference;

namespace
{
struct Setting
{
    // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    float warmth, drive, extraHeat, level;
};

void setParameter (CopperhazeProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    // A failed ASSERT leaves only this function; the calling test runs on with the parameter
    // unchanged.
    ASSERT_NE (parameter, nullptr) << id;
    // The host interface takes normalised values from 0 to 1, so the plain value is converted
    // first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Sets the four effect parameters and runs the processor's deferred update at once. */
void applySetting (CopperhazeProcessor& processor, const Setting& s)
{
    setParameter (processor, "warmth", s.warmth);
    setParameter (processor, "drive", s.drive);
    setParameter (processor, "extra_heat", s.extraHeat);
    setParameter (processor, "level", s.level);
    processor.handleUpdateNowIfNeeded();
}

/** The processor and the reference, started from the same generator and seeds. */
struct EffectPair
{
    CopperhazeProcessor processor;
    ref::Effect expected;

    // The order matters: parameters first, then seeds, then the two prepare calls, which start
    // both sides from those values. The StageNoise seeds do not belong to a processor and outlive
    // a test, so every pair sets them again, and two pairs must not run side by side.
    explicit EffectPair (const Setting& s, int announcedBlockSize = 512)
    {
        applySetting (processor, s);

        // The values are captured by copy because s may be a temporary that is gone once the
        // constructor has returned.
        expected.warmthValue = [v = s.warmth] { return v; };
        expected.driveValue = [v = s.drive] { return v; };
        expected.levelValue = [v = s.level] { return v; };
        expected.extraHeatTarget = s.extraHeat;

        cmn::CrtRandom::seed (1);
        expected.context.random.state = 1;
        expected.context.seeds = { 3, 1700020, 1234567, 0 };
        StageNoise::driveSeedLeft = expected.context.seeds.driveLeft;
        StageNoise::driveSeedRight = expected.context.seeds.driveRight;
        StageNoise::warmthSeedLeft = expected.context.seeds.warmthLeft;
        StageNoise::warmthSeedRight = expected.context.seeds.warmthRight;

        // prepareToPlay sets the smoothing to rest at the new values and resets the stages.
        processor.prepareToPlay (48000.0, announcedBlockSize);
        expected.prepare (48000.0);
    }

    ~EffectPair()
    {
        processor.releaseResources();
    }

    /** Runs the effect's processing (without the frame's gains and bypass) block by block. */
    Outputs runEffect (const TestSignal& signal, const std::vector<int>& blockSizes, bool mono, Outputs& reference)
    {
        // Both sides start as copies of the input and are processed in place, so samples that no
        // block covers stay equal to the signal.
        Outputs actual { signal.left, signal.right };
        reference = actual;
        juce::MidiBuffer midi;
        int start = 0;

        // The sizes must not add up to more than the signal's length, as the pointers built from
        // start are not checked. The tests ensure this by creating the signal with sum (sizes)
        // samples.
        for (const int size : blockSizes)
        {
            // The buffer refers to this memory instead of copying it, so results land directly in
            // actual. For mono the second pointer is passed but not used.
            float* channels[2] = { actual.left.data() + start, actual.right.data() + start };
            juce::AudioBuffer<float> buffer (channels, mono ? 1 : 2, size);
            processor.processEffect (buffer, midi);

            expected.process (reference.left.data() + start, mono ? nullptr : reference.right.data() + start, size);
            start += size;
        }

        return actual;
    }
};

std::string settingName (const testing::TestParamInfo<Setting>& info)
{
    return info.param.name;
}

int sum (const std::vector<int>& sizes)
{
    int total = 0;
    for (const int s : sizes)
        total += s;
    return total;
}
}

//==============================================================================
class CopperhazeEffectOutput : public testing::TestWithParam<Setting>
{};

TEST_P (CopperhazeEffectOutput, MatchesTheFormulasWithBlocksLongerAndShorterThanAnnounced)
{
    // Announced 512; a 1000- and a 2048-sample block make the work buffer grow on the way.
    const std::vector<int> sizes { 512, 1000, 10, 512, 2048, 37, 300 };
    EffectPair pair (GetParam(), 512);
    Outputs expected;
    const auto actual = pair.runEffect (TestSignal (sum (sizes)), sizes, false, expected);

    EXPECT_TRUE (blocksMatch (actual.left, expected.left, stageTolerance (expected.left)));
    EXPECT_TRUE (blocksMatch (actual.right, expected.right, stageTolerance (expected.right)));
}

TEST_P (CopperhazeEffectOutput, OneChannelBufferProcessesTheLeftChannelAlone)
{
    // The 700-sample block is longer than the 256 announced, so growing the work buffer is covered
    // for one channel too.
    const std::vector<int> sizes { 256, 700, 64 };
    EffectPair pair (GetParam(), 256);
    Outputs expected;
    const TestSignal signal (sum (sizes));
    const auto actual = pair.runEffect (signal, sizes, true, expected);

    EXPECT_TRUE (blocksMatch (actual.left, expected.left, stageTolerance (expected.left)));
    EXPECT_EQ (actual.right, signal.right) << "the missing channel's memory must stay untouched";
}

TEST_P (CopperhazeEffectOutput, SilenceAfterSignalMatchesTheFormulas)
{
    // Loud blocks, then digital silence from inside a block on: the memories ring out and the
    // stages' silence noise takes over.
    const std::vector<int> sizes { 512, 1000, 512, 512, 512 };
    // Silence begins 188 samples into the second block, which covers samples 512 to 1511.
    const size_t silenceStart = 700, quietTail = 1548;
    EffectPair pair (GetParam(), 512);
    TestSignal signal (sum (sizes));
    signal.silenceFrom (silenceStart);
    Outputs expected;
    const auto actual = pair.runEffect (signal, sizes, false, expected);

    // This tolerance is taken from the whole run, loud part included, and so says little about the
    // quiet end, which gets its own check below.
    EXPECT_TRUE (blocksMatch (actual.left, expected.left, stageTolerance (expected.left)));
    EXPECT_TRUE (blocksMatch (actual.right, expected.right, stageTolerance (expected.right)));

    // Once the ringing has died away, relative to the level of the very quiet signal left.
    expectQuietTailMatches (actual, expected, quietTail);
}

// After the defaults, each row moves one parameter, up to the two combined rows at the end. AllLow
// stops at level 1 because level 0 gives exact silence, which has a test of its own.
INSTANTIATE_TEST_SUITE_P (Settings, CopperhazeEffectOutput,
                          testing::Values (Setting { "Defaults", 50, 50, 0, 50 },
                                           Setting { "Drive0", 50, 0, 0, 50 },
                                           Setting { "Drive100", 50, 100, 0, 50 },
                                           Setting { "ExtraHeat50", 50, 50, 50, 50 },
                                           Setting { "ExtraHeat100", 50, 50, 100, 50 },
                                           Setting { "Warmth0", 0, 50, 0, 50 },
                                           Setting { "Warmth100", 100, 50, 0, 50 },
                                           Setting { "Level100", 50, 50, 0, 100 },
                                           Setting { "AllHigh", 100, 100, 100, 100 },
                                           Setting { "AllLow", 0, 0, 0, 1 }),
                          settingName);

TEST (CopperhazeEffect, LevelZeroGivesExactSilence)
{
    const std::vector<int> sizes { 512, 512 };
    // The other parameters are high, so only the level can be what silences the output. Zero is
    // then compared exactly, without a tolerance.
    EffectPair pair ({ "Level0", 80, 90, 70, 0 });
    Outputs expected;
    const auto actual = pair.runEffect (TestSignal (sum (sizes)), sizes, false, expected);

    for (const auto* channel : { &actual.left, &actual.right })
        EXPECT_TRUE (std::all_of (channel->begin(), channel->end(), [] (float v) { return v == 0.0f; }));
}

TEST (CopperhazeEffect, SilenceInGivesATinySignalOut)
{
    const std::vector<int> sizes { 512, 512, 512 };
    EffectPair pair ({ "Defaults", 50, 50, 0, 50 });
    Outputs expected;
    TestSignal silence (sum (sizes));
    std::fill (silence.left.begin(), silence.left.end(), 0.0f);
    std::fill (silence.right.begin(), silence.right.end(), 0.0f);
    const auto actual = pair.runEffect (silence, sizes, false, expected);

    for (const auto* channel : { &actual.left, &actual.right })
    {
        // More than 1520 of the 1536 samples must be non-zero: the stages' noise has to run even
        // without input, while a few exact zeros are allowed.
        EXPECT_GT (std::count_if (channel->begin(), channel->end(), [] (float v) { return v != 0.0f; }),
                   (long) channel->size() * 99 / 100);
        EXPECT_LT (peakOf (channel->data(), channel->size()), 1e-6);
    }

    // The tolerance is relative to the reference's own peak. With an output below 1e-6, an
    // absolute tolerance of that size would accept nearly anything.
    EXPECT_TRUE (blocksMatch (actual.left, expected.left, 1e-6 * peakOf (expected.left.data(), expected.left.size())));
    EXPECT_TRUE (blocksMatch (actual.right, expected.right, 1e-6 * peakOf (expected.right.data(), expected.right.size())));
}

TEST (CopperhazeEffect, SecondPrepareKeepsTheSeedsButStartsTheMemoriesAfresh)
{
    const Setting setting { "Mixed", 70, 60, 80, 50 };
    const std::vector<int> sizes { 512, 512 };
    EffectPair pair (setting);
    Outputs expected;
    // Only moves the seeds on and fills the memories; its result is overwritten by the second run.
    pair.runEffect (TestSignal (sum (sizes)), sizes, false, expected);

    // The reference keeps its extra-heat seeds (they are far above 16386 by now) and draws no
    // random number; it clears every other memory.
    pair.processor.prepareToPlay (48000.0, 512);
    // Nothing is reseeded here, so both sides must carry on from where the first run left the
    // seeds.
    pair.expected.prepare (48000.0);

    const auto actual = pair.runEffect (TestSignal (sum (sizes)), sizes, false, expected);
    EXPECT_TRUE (blocksMatch (actual.left, expected.left, stageTolerance (expected.left)));
    EXPECT_TRUE (blocksMatch (actual.right, expected.right, stageTolerance (expected.right)));
}

//==============================================================================
TEST (CopperhazeEffect, BrokenParameterValuesNeverProduceNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const TestSignal signal (512);

    for (const char* id : { "warmth", "drive", "extra_heat", "level" })
    {
        CopperhazeProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr);

        // These go in as normalised values without conversion, so -3 and 7 are out of range as
        // well. The valid 1.0 before the last NaN tests a break from a normal value and not only
        // from an already broken one.
        for (const float bad : { nan, inf, -inf, -3.0f, 7.0f, 1.0f, nan })
        {
            SCOPED_TRACE (juce::String (id) + " at " + juce::String (bad));
            parameter->setValueNotifyingHost (bad);
            processor.handleUpdateNowIfNeeded();

            // Through the whole frame, long enough for any ramp to end.
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;

            for (int block = 0; block < 8; ++block)
            {
                // Processing works in place, so the input is copied in again for each block;
                // otherwise the effect would be fed its own output.
                buffer.copyFrom (0, 0, signal.left.data(), 512);
                buffer.copyFrom (1, 0, signal.right.data(), 512);
                processor.processBlock (buffer, midi);

                // Being finite is not enough: the limit of 10 also catches an output that runs
                // away without overflowing.
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)) && std::abs (buffer.getSample (channel, i)) < 10.0f)
                            << "block " << block << ", channel " << channel << ", sample " << i << ": " << buffer.getSample (channel, i);
            }
        }

        processor.releaseResources();
    }
}
