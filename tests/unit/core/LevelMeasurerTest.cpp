/*
 * Feeds synthetic blocks to a LevelMeasurer and checks what lands in the records of its registered
 * clients: a level and time per slot, clip flags and a channel count. A typical case builds a
 * block with blockWithPeaks(), measures it and compares the slots with expectedDb(). Slots hold
 * their highest level until taken or reset, so loops over several inputs call resetLevels() before
 * each. The last cases update a client directly or hold its lock, to show how reader and writer
 * share one record.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "cmn/core/LevelMeasurer.h"

using cmn::LevelMeasurer;

namespace
{
/** dB of a measured magnitude: 20 log10 x, never below the -96 dB silence level. */
double expectedDb (double magnitude)
{
    // A magnitude of 0.5 gives -6.02 dB; 1e-5 would give -100 dB and is raised to -96.
    return magnitude > 0.0 ? std::max (-96.0, 20.0 * std::log10 (magnitude)) : -96.0;
}

/** A block whose channel c holds a full-scale-shaped signal with peak peaks[c]. */
juce::AudioBuffer<float> blockWithPeaks (std::initializer_list<float> peaks, int numSamples = 480)
{
    juce::AudioBuffer<float> buffer ((int) peaks.size(), numSamples);
    int channel = 0;

    for (auto peak : peaks)
    {
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, 0.5f * peak * std::sin (0.3f * (float) i));

        // The sine reaches at most half the peak, so this one sample, number 160 of 480, decides
        // the measurement, and only if its absolute value is taken.
        buffer.setSample (channel, numSamples / 3, -peak); // the peak, negative on purpose
        ++channel;
    }

    return buffer;
}

struct MeasuredClient : LevelMeasurer::Client
{
    MeasuredClient() = default;
};

class LevelMeasurerTest : public testing::Test
{
protected:
    void SetUp() override { measurer->addClient (&client); }
    // client is declared after measurer and so destroyed first; this takes its pointer out of the
    // measurer while both still exist.
    void TearDown() override { measurer->removeClient (&client); }

    LevelMeasurer::Ptr measurer { new LevelMeasurer() };
    MeasuredClient client;
};
}

TEST_F (LevelMeasurerTest, PeakPerChannelInDecibels)
{
    const float peaks[] = { 1.0f, 0.5f, 1.0e-3f, 1.0e-5f, 0.0f };

    for (auto peak : peaks)
    {
        // Needed because the slots hold the maximum: after the 0 dB of peak 1.0, the -6 dB of 0.5
        // would otherwise never show.
        client.resetLevels();
        measurer->measureBlock (blockWithPeaks ({ peak, peak * 0.5f }), 480);
        SCOPED_TRACE (peak);

        EXPECT_NEAR (client.slots[0].levelDb, expectedDb (peak), 1.0e-4);
        EXPECT_NEAR (client.slots[1].levelDb, expectedDb (peak * 0.5), 1.0e-4);
        EXPECT_EQ (client.channelCount, 2);
    }
}

TEST_F (LevelMeasurerTest, QuietSignalsNeverReadBelowTheSilenceLevel)
{
    // -100 dB is the reset value; a measurement, however quiet, stands above it.
    for (auto peak : { 1.0e-5f, 1.0e-7f, 1.0e-30f, 0.0f })
    {
        client.resetLevels();
        // The reset value lies below the floor, so reading -96 afterwards proves that the block
        // was written and not skipped.
        ASSERT_EQ (client.slots[0].levelDb, -100.0f);

        measurer->measureBlock (blockWithPeaks ({ peak }), 480);
        EXPECT_EQ (client.slots[0].levelDb, -96.0f) << peak;
    }

    juce::AudioBuffer<float> cleared (2, 64);
    cleared.clear();
    client.resetLevels();
    measurer->measureBlock (cleared, 64);
    EXPECT_EQ (client.slots[0].levelDb, -96.0f);
    EXPECT_EQ (client.slots[1].levelDb, -96.0f);
}

TEST_F (LevelMeasurerTest, ClipFlagAboveNinePointNineNineNinePercent)
{
    // The rows close in on the threshold from both sides: 0.999 must leave the flag down and
    // 0.9995 must raise it, so clipping is reported slightly before full scale.
    const struct
    {
        float peak;
        bool clipped;
    } cases[] = {
        { 1.0f, true },
        { 0.9995f, true },
        { 2.0f, true },
        { 0.999f, false },
        { 0.5f, false },
    };

    for (const auto& c : cases)
    {
        client.resetLevels();
        measurer->measureBlock (blockWithPeaks ({ 0.1f, c.peak }), 480);
        EXPECT_EQ (client.clipFlags[1], c.clipped) << c.peak;
        EXPECT_FALSE (client.clipFlags[0]);
    }

    // A full-scale peak reads 0 dB.
    client.resetLevels();
    measurer->measureBlock (blockWithPeaks ({ 1.0f }), 480);
    EXPECT_NEAR (client.slots[0].levelDb, 0.0f, 1.0e-6f);
}

TEST_F (LevelMeasurerTest, EightChannelsReportSixAndMeasureOnlyTheFirstSix)
{
    // The last two channels are at full scale, so a clip flag or a 0 dB level among the first six
    // would show that they had leaked in.
    measurer->measureBlock (blockWithPeaks ({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 1.0f, 1.0f }), 480);

    EXPECT_EQ (client.channelCount, 6);

    for (int channel = 0; channel < 6; ++channel)
    {
        EXPECT_NEAR (client.slots[channel].levelDb, expectedDb (0.1 * (channel + 1)), 1.0e-4) << channel;
        EXPECT_FALSE (client.clipFlags[channel]);
    }
}

TEST_F (LevelMeasurerTest, OnlyTheGivenNumberOfSamplesCounts)
{
    auto buffer = blockWithPeaks ({ 0.25f }, 480);
    // The block's own peak sits at sample 160, inside the 300 measured, and this louder one
    // outside. Counting it would give about -0.92 dB where -12.04 is expected.
    buffer.setSample (0, 400, 0.9f);

    measurer->measureBlock (buffer, 300);
    EXPECT_NEAR (client.slots[0].levelDb, expectedDb (0.25), 1.0e-4);
}

TEST_F (LevelMeasurerTest, SlotsKeepTheHighestLevelUntilTaken)
{
    measurer->measureBlock (blockWithPeaks ({ 0.5f }), 480);
    const auto afterLoud = client.slots[0];
    measurer->measureBlock (blockWithPeaks ({ 0.1f }), 480);

    EXPECT_EQ (client.slots[0].levelDb, afterLoud.levelDb);

    // Taking returns the held pair and lowers only the level to the reset value, which lets the
    // -20 dB block below register.
    const auto taken = client.takePeak (0);
    EXPECT_NEAR (taken.levelDb, expectedDb (0.5), 1.0e-4);
    EXPECT_EQ (client.slots[0].levelDb, -100.0f);
    EXPECT_EQ (client.slots[0].timeMs, taken.timeMs); // the time stays

    measurer->measureBlock (blockWithPeaks ({ 0.1f }), 480);
    EXPECT_NEAR (client.slots[0].levelDb, expectedDb (0.1), 1.0e-4);
}

TEST_F (LevelMeasurerTest, MeasurementsCarryTheApproximateMillisecondTime)
{
    // JUCE's approximate counter returns what the last getMillisecondCounter() call stored. This
    // call refreshes it, so the lower bound holds even for a measurer that reads the stored value.
    const auto before = juce::Time::getMillisecondCounter();
    measurer->measureBlock (blockWithPeaks ({ 0.5f }), 480);
    const auto after = juce::Time::getMillisecondCounter();

    EXPECT_GE (client.slots[0].timeMs, before);
    EXPECT_LE (client.slots[0].timeMs, after);
}

TEST_F (LevelMeasurerTest, RmsModeMeasuresTheRootMeanSquare)
{
    measurer->mode = 1;

    // Whole periods of a sine: RMS = amplitude / sqrt 2. A constant: RMS = its magnitude.
    juce::AudioBuffer<float> buffer (2, 480);
    // 480 samples hold ten whole periods of 48. The first channel's RMS is 0.8 / sqrt 2, about
    // 0.566 or -4.95 dB, where a peak reading would give -1.94 dB.
    for (int i = 0; i < 480; ++i)
    {
        buffer.setSample (0, i, 0.8f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 48.0f));
        buffer.setSample (1, i, -0.25f);
    }

    measurer->measureBlock (buffer, 480);
    EXPECT_NEAR (client.slots[0].levelDb, expectedDb (0.8 / std::sqrt (2.0)), 1.0e-3);
    EXPECT_NEAR (client.slots[1].levelDb, expectedDb (0.25), 1.0e-4);
    EXPECT_EQ (client.channelCount, 2);

    client.resetLevels();
    // With no samples there is nothing to average; the result must be the silence level, neither
    // NaN nor an untouched -100 dB.
    measurer->measureBlock (buffer, 0);
    EXPECT_EQ (client.slots[0].levelDb, -96.0f);
}

TEST_F (LevelMeasurerTest, ModeTwoReportsMeanPeakAndSpread)
{
    measurer->mode = 2;

    const struct
    {
        std::initializer_list<float> peaks;
        // The mean is the sum of the channel peaks over the channel count, the spread is highest
        // minus lowest. For 0.2, 0.2, 0.8 that is 1.2 / 3 = 0.4 and 0.8 - 0.2 = 0.6. With 1.5 and
        // 1.1 the lowest counts as 1, so the spread is 0.5 and not 0.4.
        double mean, spread;
        // Clipping is judged on the two derived values and not on the channels: 1.2 beside 0.1
        // leaves the mean at 0.65, which does not clip.
        bool meanClips, spreadClips;
    } cases[] = {
        { { 0.5f, 0.25f }, 0.375, 0.25, false, false },
        { { 0.2f, 0.2f, 0.8f }, 0.4, 0.6, false, false },
        { { 1.2f, 0.1f }, 0.65, 1.1, false, true },
        { { 1.5f, 1.1f }, 1.3, 0.5, true, false }, // low is capped at 1
        { { 0.0f, 0.0f }, 0.0, 0.0, false, false },
        { { 0.3f }, 0.3, 0.0, false, false },
    };

    for (const auto& c : cases)
    {
        client.resetLevels();
        measurer->measureBlock (blockWithPeaks (c.peaks), 480);
        SCOPED_TRACE (c.mean);

        EXPECT_NEAR (client.slots[0].levelDb, expectedDb (c.mean), 1.0e-4);
        EXPECT_NEAR (client.slots[1].levelDb, expectedDb (c.spread), 1.0e-4);
        EXPECT_EQ (client.clipFlags[0], c.meanClips);
        EXPECT_EQ (client.clipFlags[1], c.spreadClips);
        EXPECT_EQ (client.channelCount, 2);
    }

    client.resetLevels();
    // Without channels the mean has no count to divide by and the spread no lowest peak; both
    // slots must still get the silence level.
    juce::AudioBuffer<float> noChannels (0, 64);
    measurer->measureBlock (noChannels, 64);
    EXPECT_EQ (client.slots[0].levelDb, -96.0f);
    EXPECT_EQ (client.slots[1].levelDb, -96.0f);
}

TEST_F (LevelMeasurerTest, ResetClearsEveryClientsRecord)
{
    MeasuredClient second;
    measurer->addClient (&second);
    measurer->measureBlock (blockWithPeaks ({ 1.0f, 0.5f }), 480);
    second.extraSlot = { 5, 1.0f };
    client.levelsReset = second.levelsReset = false;
    measurer->resetFlag = false;

    measurer->reset();

    for (auto* record : { static_cast<LevelMeasurer::Client*> (&client), static_cast<LevelMeasurer::Client*> (&second) })
    {
        for (int channel = 0; channel < LevelMeasurer::maxChannels; ++channel)
        {
            EXPECT_EQ (record->slots[channel].levelDb, -100.0f);
            EXPECT_EQ (record->slots[channel].timeMs, 0u);
            EXPECT_FALSE (record->clipFlags[channel]);
        }

        EXPECT_EQ (record->extraSlot.levelDb, -100.0f);
        EXPECT_EQ (record->extraSlot.timeMs, 0u);
        EXPECT_TRUE (record->levelsReset);
    }

    EXPECT_TRUE (measurer->resetFlag);
    // The fixture removes only its own client; this local one must leave the measurer before it
    // goes out of scope.
    measurer->removeClient (&second);
}

TEST_F (LevelMeasurerTest, RemovedOrNeverAddedClientsAreLeftAlone)
{
    MeasuredClient stranger;
    measurer->removeClient (&stranger); // not registered: nothing happens

    measurer->measureBlock (blockWithPeaks ({ 0.5f }), 480);
    EXPECT_NEAR (client.slots[0].levelDb, expectedDb (0.5), 1.0e-4);
    EXPECT_EQ (stranger.slots[0].levelDb, -100.0f);

    measurer->removeClient (&client);
    // Clears the level of the earlier block, so anything above -100 dB could come only from the
    // block measured after the removal.
    client.resetLevels();
    measurer->measureBlock (blockWithPeaks ({ 0.5f }), 480);
    EXPECT_EQ (client.slots[0].levelDb, -100.0f);
    measurer->addClient (&client);
}

TEST (LevelMeasurerClient, UpdatePeakStoresEqualOrHigherLevels)
{
    LevelMeasurer::Client client;

    client.updatePeak (2, { 10, -20.0f });
    client.updatePeak (2, { 11, -30.0f });
    EXPECT_EQ (client.slots[2].timeMs, 10u);

    client.updatePeak (2, { 12, -20.0f });
    EXPECT_EQ (client.slots[2].timeMs, 12u); // equal replaces

    client.setClipped (3);
    client.setChannelCount (4);
    EXPECT_TRUE (client.clipFlags[3]);
    EXPECT_EQ (client.channelCount, 4);

    client.resetLevels();
    EXPECT_EQ (client.slots[2].levelDb, -100.0f);
    EXPECT_FALSE (client.clipFlags[3]);
}

TEST (LevelMeasurerClient, ReaderAndAudioThreadNeverSeeHalfAnUpdate)
{
    // The audio thread writes whole {time, level} pairs; a reader taking peaks concurrently
    // only ever sees a pair that was written together.
    LevelMeasurer::Ptr measurer (new LevelMeasurer());
    LevelMeasurer::Client client;
    measurer->addClient (&client);

    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        // The level follows from the time, 2345 giving 345, so the reader can check a pair on its
        // own. Levels run from 0 to 999 and cannot be mistaken for the -100 of an emptied slot.
        for (uint32_t t = 1; ! stop; ++t)
            client.updatePeak (0, { t, (float) (t % 1000) });
    });

    int inconsistent = 0;
    for (int i = 0; i < 20000; ++i)
    {
        // Each take empties the slot; without that it would stay at 999 once reached, and only
        // every thousandth update would be stored.
        const auto taken = client.takePeak (0);
        // An emptied slot keeps its old time beside -100 dB, which is no torn pair and is not
        // counted.
        if (taken.levelDb != -100.0f && taken.levelDb != (float) (taken.timeMs % 1000))
            ++inconsistent;
    }

    stop = true;
    writer.join();
    measurer->removeClient (&client);
    EXPECT_EQ (inconsistent, 0);
}

TEST_F (LevelMeasurerTest, BlocksMeasuredWhileAReaderHoldsTheRecordAreKeptNotWaitedFor)
{
    // A reader holds the record's lock through three blocks (the measuring thread only tries
    // it, so this runs on one thread): the loudest level of each channel, every clip and the
    // channel count arrive with the reader's next take, and a reset drops what was kept.
    client.resetLevels();

    {
        const LevelMeasurer::Client::ScopedLock held (client.lock);
        // The loudest levels come from different blocks, channel 0 from the second and channel 1
        // from the first, so keeping just one block would fail.
        measurer->measureBlock (blockWithPeaks ({ 0.25f, 0.5f, 0.1f }), 480);
        measurer->measureBlock (blockWithPeaks ({ 1.0f, 0.125f, 0.1f }), 480);
        measurer->measureBlock (blockWithPeaks ({ 0.5f, 0.25f, 0.1f }), 480);

        EXPECT_EQ (client.slots[0].levelDb, -100.0f) << "written under the reader's lock";
        EXPECT_EQ (client.channelCount, 0);
    }

    EXPECT_NEAR (client.takePeak (0).levelDb, expectedDb (1.0), 1.0e-4);
    EXPECT_NEAR (client.takePeak (1).levelDb, expectedDb (0.5), 1.0e-4);
    EXPECT_NEAR (client.takePeak (2).levelDb, expectedDb (0.1), 1.0e-4);
    EXPECT_TRUE (client.clipFlags[0]);
    EXPECT_FALSE (client.clipFlags[1]);
    EXPECT_EQ (client.channelCount, 3);

    {
        const LevelMeasurer::Client::ScopedLock held (client.lock);
        // Kept like the blocks above, but this time resetLevels() comes before any take and must
        // discard it, clip included.
        measurer->measureBlock (blockWithPeaks ({ 1.0f }), 480);
    }

    client.resetLevels();
    EXPECT_EQ (client.takePeak (0).levelDb, -100.0f);
    EXPECT_FALSE (client.clipFlags[0]);

    // Nothing is kept once the lock is free: the next block is written at once.
    measurer->measureBlock (blockWithPeaks ({ 0.5f }), 480);
    EXPECT_NEAR (client.slots[0].levelDb, expectedDb (0.5), 1.0e-4);
}
