// The level fader in a real window with an OpenGL renderer registry: bars made from the channel
// count a level measurer reports, the animation tick by tick with peaks written into the client
// record as the measurer writes them, the slider's texts, snapping and double-click through an
// attached parameter, and the bars as the OpenGL pass draws them.
#include <gtest/gtest.h>

#include "cmn/core/DummyProcessor.h"
#include "cmn/ui/LevelFader.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "tests/gui/render/RenderTestSupport.h"
#include "tests/gui/ui/ControlsTestSupport.h"
#include "tools/restable/resource_table.h"

#include <cmath>

using namespace copperhaze::test;
using Fader = cmn::LevelFader;

namespace
{
/** The fader's position for a level in dB: exp ((dB - 6) / 20), nothing at -100 dB or below. */
double position (double db)
{
    // The logarithm is natural, not base 10, so the inverse is 20 * ln (p) + 6. Some values: +6 dB
    // gives 1, 0 dB gives exp (-0.3) = 0.741, and -99 dB gives exp (-5.25) = 0.0052.
    return db > -100.0 ? std::exp ((db - 6.0) / 20.0) : 0.0;
}

/** Writes a peak and the channel count into the record, as the measurer does on the audio
    thread. */
void writePeaks (Fader& fader, int channelCount, std::initializer_list<float> peaksDb)
{
    // Peaks go to channels 0, 1, 2 and so on, each stamped with the current time. The channel
    // count is a separate argument and does not have to match the number of peaks.
    int channel = 0;
    for (auto db : peaksDb)
        fader.updatePeak (channel++, { juce::Time::getApproximateMillisecondCounter(), db });

    fader.setChannelCount (channelCount);
}

/** A block whose channel c peaks at peaks[c]. */
juce::AudioBuffer<float> blockWithPeaks (std::initializer_list<float> peaks, int samples = 256)
{
    // The buffer gets one channel per listed peak, and the list should hold values of 0 or more.
    juce::AudioBuffer<float> buffer ((int) peaks.size(), samples);
    buffer.clear();
    int c = 0;
    for (auto p : peaks)
    {
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, p * (float) std::sin (i * 0.3));
        // The sampled sine need not hit its maximum exactly, so one sample in the middle is set to
        // the peak itself. The sine stays within it everywhere else, which makes the measured peak
        // exactly p.
        buffer.setSample (c, samples / 2, p);
        ++c;
    }
    return buffer;
}

/** Where the bars of a fader of the given size must lie: across the thumb's travel (the
    thumb being the 63 x 74 image scaled to the fader's height), 3 px in from top and bottom,
    n bars of thickness s with gaps of s / 4 above, between and below. */
std::vector<juce::Rectangle<int>> expectedBars (juce::Rectangle<float> area, int n)
{
    // The bars begin and end half a thumb width in, so a bar's end lines up with the thumb's
    // centre. For a fader of 440 x 40 the thumb is 34.05 wide, which gives x = 17.03 and w =
    // 405.95.
    const auto thumb = 63.0 * area.getHeight() / 74.0;
    const auto x = area.getX() + thumb / 2.0, w = area.getWidth() - thumb;
    const auto y = area.getY() + 3.0, h = area.getHeight() - 6.0;
    // The height holds n bars and n + 1 gaps of s / 4, which is s * (1.25 n + 0.25). With 34
    // pixels and two bars, s = 34 / 2.75 = 12.36, and the bars start at about 6.09 and 21.55.
    const auto s = h / (n * 1.25 + 0.25);

    std::vector<juce::Rectangle<int>> bars;
    for (int i = 0; i < n; ++i)
    {
        const auto top = y + s / 4.0 + i * s * 1.25;
        // Rounding comes last, on the whole rectangle, so errors do not add up from one bar to the
        // next.
        bars.push_back (juce::Rectangle<double> (x, top, w, s).toFloat().toNearestInt());
    }
    return bars;
}
}

//==============================================================================
class LevelFaderTest : public testing::Test
{
protected:
    LevelFaderTest()
    {
        fader = std::make_unique<Fader> (window.manager.get());
        fader->setLookAndFeel (cmn::PluginLookAndFeel::getInstance());
        fader->setBounds (faderBounds);
        window.editor.addAndMakeVisible (*fader);
    }

    ~LevelFaderTest() override
    {
        // The look and feel is a shared object that outlives the fader, so it is taken off first.
        // Resetting the fader here deletes its bars while the window and its registry still exist.
        fader->setLookAndFeel (nullptr);
        fader.reset();
    }

    /** Attaches the measurer with the animation timer stopped, so that only the test ticks. */
    void attachWithoutTimer()
    {
        // Attaching starts the timer, so it has to be stopped afterwards and not before. From then
        // on each updateBars() call in a test is exactly one animation tick, and decay can be
        // counted.
        fader->setLevelMeasurer (measurer);
        fader->getUpdateTimer().stopTimer();
    }

    RenderTestWindow window { 460, 60 };
    const juce::Rectangle<int> faderBounds { 10, 10, 440, 40 };
    cmn::LevelMeasurer::Ptr measurer { new cmn::LevelMeasurer() };
    std::unique_ptr<Fader> fader;
};

TEST_F (LevelFaderTest, barsFollowTheMeasuredChannelCountUpToTwoAndLieBehindTheSlider)
{
    EXPECT_EQ (fader->getNumBars(), 0);
    attachWithoutTimer();
    EXPECT_EQ (fader->getNumBars(), 0) << "no bar before the measurer reports channels";

    struct Case
    {
        int channels;
        int bars;
    };
    // The sequence covers growing from one bar to two, staying at two for 6 and 8 channels, and
    // shrinking back to one on the same fader.
    for (auto [channels, bars] : { Case { 1, 1 }, Case { 2, 2 }, Case { 6, 2 }, Case { 8, 2 }, Case { 1, 1 } })
    {
        SCOPED_TRACE (channels);
        juce::AudioBuffer<float> block (channels, 64);
        block.clear();
        // The block is silent on purpose: the channel count alone must bring up the bars, even
        // when no channel has a signal.
        measurer->measureBlock (block, 64);
        fader->updateBars();

        ASSERT_EQ (fader->getNumBars(), bars);
        const auto expected = expectedBars (fader->getLocalBounds().toFloat(), bars);

        for (int i = 0; i < bars; ++i)
        {
            auto* bar = fader->getBar (i);
            EXPECT_EQ (bar->getBounds(), expected[(size_t) i]) << "bar " << i;
            EXPECT_TRUE (bar->isOpaque() && bar->isVisible());
            // Children with a higher index are painted later, so a bar must have a lower index
            // than the slider for the thumb to stay visible.
            EXPECT_LT (fader->getIndexOfChildComponent (bar), fader->getIndexOfChildComponent (&fader->getVolumeSlider()))
                << "the slider stays in front";
            EXPECT_GE (window.manager->indexOf (bar), 0) << "registered for the OpenGL pass";
        }

        EXPECT_EQ (fader->getVolumeSlider().getBounds(), fader->getLocalBounds());
    }

    // A bar that goes away leaves the registry too.
    juce::Component::SafePointer<juce::Component> second;
    {
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        measurer->measureBlock (block, 64);
        fader->updateBars();
        ASSERT_EQ (fader->getNumBars(), 2);
        // Watches the second bar through a weak pointer, so the check below proves that it was
        // deleted and not just hidden or left out of the count.
        second = fader->getBar (1);

        juce::AudioBuffer<float> mono (1, 64);
        mono.clear();
        measurer->measureBlock (mono, 64);
        fader->updateBars();
    }
    EXPECT_EQ (second.getComponent(), nullptr);
    EXPECT_EQ (fader->getNumBars(), 1);
}

TEST_F (LevelFaderTest, oneBarFillsTheHeightBetweenQuarterGaps)
{
    attachWithoutTimer();
    writePeaks (*fader, 1, { -20.0f });
    fader->updateBars();
    ASSERT_EQ (fader->getNumBars(), 1);

    // 40 px high: 34 px between the insets, one bar of 34 / 1.5 with 34 / 6 above and below.
    const auto bar = fader->getBar (0)->getBounds();
    // 3 + 34 / 6 is 8.67, so the bar starts at y = 9. Its height of 22.67 rounds to 23, and its x
    // of 17.03 rounds to 17.
    EXPECT_EQ (bar.getY(), juce::roundToInt (3.0 + 34.0 / 6.0));
    // Compared with a tolerance of 1 because the bottom edge is rounded separately from the gap:
    // 40 - 31 = 9 against 8.67.
    EXPECT_NEAR (fader->getHeight() - bar.getBottom(), 3.0 + 34.0 / 6.0, 1.0) << "the same gap below";
    EXPECT_EQ (bar.getHeight(), juce::roundToInt (34.0 / 1.5));
    EXPECT_EQ (bar.getX(), juce::roundToInt (63.0 * 40.0 / 74.0 / 2.0));
}

TEST_F (LevelFaderTest, aPeakSetsTheBarOnceAndTheClipMarkLightsAboveFivePointSixDb)
{
    attachWithoutTimer();

    struct Case
    {
        float db;
        double level;
        bool clip;
    };
    // The rows sit around the limits: -100 dB still gives 0 while -99 does not, and the clip mark
    // comes on at 5.6 dB itself. At 9 dB the expected level is exp (0.15) = 1.16, so levels are
    // not cut off at 1.
    const Case cases[] = {
        { -120.0f, 0.0, false },
        { -100.0f, 0.0, false },
        { -99.0f, position (-99.0), false },
        { -20.0f, position (-20.0), false },
        { 0.0f, std::exp (-0.3), false },
        { 5.5f, position (5.5), false },
        { 5.6f, position (5.6), true },
        { 6.0f, 1.0, true },
        { 9.0f, position (9.0), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.db);
        fader->setLevelMeasurer (nullptr); // a fresh start: no bars, levels reset
        attachWithoutTimer();

        // The second channel stays at the floor of -100 dB, so a peak that leaked into the wrong
        // bar would show up there.
        writePeaks (*fader, 2, { c.db, -100.0f });
        fader->updateBars();
        ASSERT_EQ (fader->getNumBars(), 2);

        EXPECT_NEAR (fader->getBar (0)->getLevel(), c.level, 1e-5);
        // The clip level is a fading value, not a flag. Above 0.5 counts as lit, here and in the
        // other tests.
        EXPECT_EQ (fader->getBar (0)->getClipLevel() > 0.5f, c.clip);
        EXPECT_EQ (fader->getBar (1)->getLevel(), 0.0f) << "each channel has its own bar";

        {
            // The record is shared with the audio thread, so it is read under the fader's lock.
            // After a tick the slot is back at -100 dB, which stands for no new peak; otherwise
            // the same peak would hold the bar up on each tick.
            const Fader::ScopedLock sl (fader->lock);
            EXPECT_EQ (fader->slots[0].levelDb, -100.0f) << "the peak is taken once";
        }

        // The next tick without a new peak lets the bar fall by 3 % (0.61 dB), or go out
        // below 1 %.
        fader->updateBars();
        // The -99 dB row takes the second branch: its level of 0.0052 is under 1 %, so the bar
        // goes straight to 0. From 0 dB the level goes from 0.741 to 0.719.
        EXPECT_NEAR (fader->getBar (0)->getLevel(), c.level > 0.01 ? c.level * 0.97 : 0.0, 1e-5);
    }
}

TEST_F (LevelFaderTest, afterOneFullScalePeakTheBarFallsForOneHundredFiftyThreeTicksAndTheClipMarkForTwentyTwo)
{
    attachWithoutTimer();
    writePeaks (*fader, 1, { 6.0f });
    fader->updateBars();
    ASSERT_EQ (fader->getNumBars(), 1);
    // The reference stays valid through the whole test because the channel count does not change,
    // so the fader has no cause to delete the bar.
    auto& bar = *fader->getBar (0);
    ASSERT_FLOAT_EQ (bar.getLevel(), 1.0f);

    // The values of -1 mean that the event has not been seen. The first tick is kept for the
    // falling events and the last one for the clip mark, so a mark that flickered on again would
    // be noticed.
    int firstBelowOnePercent = -1, firstZero = -1, lastClipShown = 0, firstClipOut = -1;

    for (int tick = 1; tick <= 200; ++tick)
    {
        fader->updateBars();

        if (firstBelowOnePercent < 0 && bar.getLevel() < 0.01f)
            firstBelowOnePercent = tick;
        if (firstZero < 0 && bar.getLevel() == 0.0f)
            firstZero = tick;
        if (bar.getClipLevel() > 0.5f)
            lastClipShown = tick;
        else if (firstClipOut < 0)
            firstClipOut = tick;
    }

    // 0.97 ^ 151 is 0.01006 and 0.97 ^ 152 is 0.00976, so tick 152 is the first below 1 %. The
    // tick after that finds the level below the limit and sets it to 0.
    EXPECT_EQ (firstBelowOnePercent, 152);
    EXPECT_EQ (firstZero, 153);
    // The numbers match a clip level that starts at 1 and falls by the same 3 % a tick: 0.97 ^ 22
    // = 0.512 is still above one half, 0.97 ^ 23 = 0.496 is not.
    EXPECT_EQ (lastClipShown, 22);
    EXPECT_EQ (firstClipOut, 23);

    // A new peak wins over the falling bar at once.
    writePeaks (*fader, 1, { -6.0f });
    fader->updateBars();
    // The bar had reached 0, and one tick lifts it to exp (-0.6) = 0.549. There is no gradual
    // rise: a peak takes effect in full on the next tick.
    EXPECT_NEAR (bar.getLevel(), position (-6.0), 1e-6);
}

TEST_F (LevelFaderTest, theTimerAnimatesTheBarsFromWhatTheMeasurerMeasures)
{
    // This test leaves the timer running and calls updateBars() nowhere, so the bars can appear
    // and move only if the timer fires on the message loop.
    fader->setLevelMeasurer (measurer);
    EXPECT_TRUE (fader->getUpdateTimer().isTimerRunning());
    EXPECT_EQ (fader->getUpdateTimer().getTimerInterval(), 40);

    // A block peaking at 0.5 (-6.02 dBFS) on the left and at 1.0 on the right.
    const auto block = blockWithPeaks ({ 0.5f, 1.0f });
    measurer->measureBlock (block, block.getNumSamples());

    // The wait ends as soon as the second bar has a level, and the values are checked right away.
    // One more tick would bring 0.741 down to 0.719, outside the tolerance of 0.01.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return fader->getNumBars() == 2 && fader->getBar (1)->getLevel() > 0.0f; }, 2000));
    EXPECT_NEAR (fader->getBar (0)->getLevel(), position (20.0 * std::log10 (0.5)), 0.01);
    EXPECT_NEAR (fader->getBar (1)->getLevel(), std::exp (-0.3), 0.01) << "0 dBFS stands at the fader's 0 dB";
    EXPECT_LT (fader->getBar (1)->getClipLevel(), 0.5f);

    // Left alone, the bars fall on their own.
    const auto before = fader->getBar (1)->getLevel();
    // At 3 % a tick the level drops below 90 % on the fourth one (0.97 ^ 4 = 0.885), about 160 ms
    // at the 40 ms interval, so two seconds leave plenty of room.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fader->getBar (1)->getLevel() < before * 0.9f; }, 2000));
}

TEST_F (LevelFaderTest, aNullMeasurerDeletesTheBarsStopsTheTimerAndNoLongerFeedsTheRecord)
{
    // Starts the measurer in another mode, so the 0 found after attaching must have been set by
    // the fader.
    measurer->mode = 1;
    fader->setLevelMeasurer (measurer);
    EXPECT_EQ (measurer->mode, 0) << "the fader shows peaks";

    const auto block = blockWithPeaks ({ 0.8f, 0.8f });
    measurer->measureBlock (block, block.getNumSamples());
    // Ticks by hand to get the bars at once. The timer is running as well, but it cannot fire here
    // because no messages are being run.
    fader->updateBars();
    ASSERT_EQ (fader->getNumBars(), 2);
    juce::Component::SafePointer<juce::Component> bar0 (fader->getBar (0)), bar1 (fader->getBar (1));

    // Passing null detaches completely: the bars are deleted, the timer stops and the measurer
    // lets go of the record.
    fader->setLevelMeasurer (nullptr);
    EXPECT_EQ (fader->getNumBars(), 0);
    EXPECT_EQ (bar0.getComponent(), nullptr);
    EXPECT_EQ (bar1.getComponent(), nullptr);
    EXPECT_FALSE (fader->getUpdateTimer().isTimerRunning());
    EXPECT_EQ (fader->getLevelMeasurer(), nullptr);

    // The old measurer no longer writes into the record.
    measurer->measureBlock (block, block.getNumSamples());
    {
        const Fader::ScopedLock sl (fader->lock);
        EXPECT_EQ (fader->slots[0].levelDb, -100.0f);
        EXPECT_EQ (fader->slots[1].levelDb, -100.0f);
    }

    // Long enough for three ticks of the 40 ms timer, in case one was still on its way when the
    // measurer was taken off.
    pumpMessagesFor (150);
    EXPECT_EQ (fader->getNumBars(), 0) << "no tick brings them back";

    // Attached again, it animates again.
    fader->setLevelMeasurer (measurer);
    measurer->measureBlock (block, block.getNumSamples());
    ASSERT_TRUE (pumpMessagesUntil ([this] { return fader->getNumBars() == 2; }, 2000));
}

TEST_F (LevelFaderTest, theFaderHoldsItsMeasurerAndLeavesItWhenDeleted)
{
    // A raw pointer adds no reference, so the counts read through it are those of the real owners.
    cmn::LevelMeasurer* raw = measurer.get();
    fader->setLevelMeasurer (measurer);
    const auto references = raw->getReferenceCount();
    // One reference belongs to the fixture's pointer and the other to the fader. Deleting the
    // fader must bring the count back to 1.
    EXPECT_EQ (references, 2);

    window.editor.removeChildComponent (fader.get());
    fader->setLookAndFeel (nullptr);
    fader.reset();
    EXPECT_EQ (raw->getReferenceCount(), 1);

    // Measuring after the fader is gone must not touch its record.
    const auto block = blockWithPeaks ({ 1.0f });
    // The fader has to take its record out of the measurer in its destructor. If the measurer kept
    // a pointer to it, this call would write into freed memory.
    raw->measureBlock (block, block.getNumSamples());
    // The fixture's destructor uses the fader without a null check, so an empty pointer must not
    // be left behind.
    fader = std::make_unique<Fader> (window.manager.get());
}

TEST_F (LevelFaderTest, aBarPaintsOnlyAOnePixelBevelOverItsGPUFill)
{
    const juce::Colour base (0xff2a3440);
    fader->barBackgroundColour = base;
    attachWithoutTimer();
    writePeaks (*fader, 1, { 0.0f });
    fader->updateBars();
    ASSERT_EQ (fader->getNumBars(), 1);
    auto& bar = *fader->getBar (0);
    const auto w = bar.getWidth(), h = bar.getHeight();

    // The image starts fully transparent, so a pixel with alpha 0 later on is one that the bar did
    // not paint.
    juce::Image painted (juce::Image::ARGB, w, h, true);
    {
        // The inner scope ends the graphics context before the pixels are read back.
        juce::Graphics g (painted);
        bar.paintEntireComponent (g, false);
    }

    // Darkened by 0.5: each channel / 1.5; brightened by 0.1: 255 - (255 - c) / 1.1.
    const auto dark = juce::Colour ((juce::uint8) (0x2a / 1.5), (juce::uint8) (0x34 / 1.5), (juce::uint8) (0x40 / 1.5));
    const auto light = juce::Colour ((juce::uint8) (255 - (255 - 0x2a) / 1.1), (juce::uint8) (255 - (255 - 0x34) / 1.1),
                                     (juce::uint8) (255 - (255 - 0x40) / 1.1));

    // The dark left and top edges own three corners: top left, bottom left and top right. The
    // light right column therefore starts at row 1 and the light bottom row at column 1.
    for (int y : { 0, h / 2, h - 2 })
        EXPECT_TRUE (coloursMatch (painted.getPixelAt (0, y), dark, 1)) << "left column, row " << y;
    for (int x : { 1, w / 2, w - 2 })
        EXPECT_TRUE (coloursMatch (painted.getPixelAt (x, 0), dark, 1)) << "top row, column " << x;
    for (int y : { 1, h / 2, h - 1 })
        EXPECT_TRUE (coloursMatch (painted.getPixelAt (w - 1, y), light, 1)) << "right column, row " << y;
    for (int x : { 1, w / 2, w - 2 })
        EXPECT_TRUE (coloursMatch (painted.getPixelAt (x, h - 1), light, 1)) << "bottom row, column " << x;

    EXPECT_TRUE (coloursMatch (painted.getPixelAt (0, h - 1), dark, 1)) << "the left column spans the full height";
    EXPECT_TRUE (coloursMatch (painted.getPixelAt (w - 1, 0), dark, 1)) << "the top row spans the rest of the width";

    for (int x : { 1, w / 2, w - 2 })
        for (int y : { 1, h / 2, h - 2 })
            EXPECT_EQ (painted.getPixelAt (x, y).getAlpha(), 0) << "the inside is left to the OpenGL pass";

    EXPECT_TRUE (bar.isOpaque()) << "so nothing painted behind it covers the OpenGL fill";
    // Both start as true so that the false values checked below must come from the bar.
    bool self = true, children = true;
    bar.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "clicks go to the slider";
}

//==============================================================================
TEST (LevelFaderSlider, readsItsValueInDbOfTheFadersScale)
{
    Fader::VolumeSlider slider (true);

    struct Case
    {
        double value;
        const char* text;
    };
    // Values within 0.05 dB of zero read "0 dB", without sign or decimals. The row for -100.5
    // passes 0, because position() returns 0 for it, and so reads like the first row.
    const Case cases[] = {
        { 0.0, "-inf" },
        { 1.0, "+6.0 dB" },
        { std::exp (-0.3), "0 dB" },
        { position (0.05), "0 dB" },
        { position (-0.05), "0 dB" },
        { position (0.2), "+0.2 dB" },
        { position (-0.2), "-0.2 dB" },
        { position (3.0), "+3.0 dB" },
        { position (-12.5), "-12.5 dB" },
        { position (-99.9), "-99.9 dB" },
        { position (-100.5), "-inf" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (slider.getTextFromValue (c.value), juce::String (c.text)) << "value " << c.value;
}

// Snapping works on the dB scale, not on the slider's own value: equal steps in dB are unequal
// steps in position. Around 0 dB the catch is wider than half a step, so -0.12 and 0.14 go to 0
// instead of -0.1 and 0.1, while -0.23 already goes to -0.2.
TEST (LevelFaderSlider, snapsToTenthsOfADbWithACatchAroundZeroAndSilenceBelowMinusOneHundred)
{
    Fader::VolumeSlider slider (true);
    const auto drag = juce::Slider::absoluteDrag;

    struct Case
    {
        double db;
        double snappedDb;
    };
    const Case cases[] = {
        { -0.12, 0.0 },
        { 0.14, 0.0 },
        { -0.04, 0.0 },
        { 0.0, 0.0 },
        { 0.26, 0.3 },
        { -0.23, -0.2 },
        { 3.04, 3.0 },
        { -12.37, -12.4 },
        { 5.96, 6.0 },
        { -99.84, -99.8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.db);
        const auto snapped = slider.snapValue (position (c.db), drag);
        EXPECT_NEAR (snapped, position (c.snappedDb), 1e-12);

        // Turns the snapped position back into tenths of a dB, which must come out as a whole
        // number. For 0.26 dB the slider snaps to 0.3 and this gives 3.
        const auto tenths = (20.0 * std::log (snapped) + 6.0) * 10.0;
        EXPECT_NEAR (tenths, std::round (tenths), 1e-6) << "a step of 0.1 dB";
    }

    // An exact comparison, because the catch has to return the very number used for 0 dB elsewhere
    // and not a value that is merely close to it.
    EXPECT_EQ (slider.snapValue (position (-0.12), drag), std::exp (-0.3)) << "exactly 0 dB";

    // position() already returns 0 for the first two entries. 1e-12 is the one that tests the
    // limit: it is far below -100 dB but not zero, and must become exactly 0.
    for (double below : { position (-100.3), position (-150.0), 1e-12, 0.0 })
        EXPECT_EQ (slider.snapValue (below, drag), 0.0) << below;

    EXPECT_EQ (slider.getValue(), std::exp (-0.3)) << "a new slider stands at 0 dB";
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 1.0);
}

TEST (LevelFaderSlider, itsThumbIsTheImageScaledToTheSliderAndRidesOnTheValue)
{
    Fader::VolumeSlider slider (true);
    slider.setLookAndFeel (cmn::PluginLookAndFeel::getInstance());
    slider.setBounds (0, 0, 300, 37);

    ASSERT_TRUE (slider.thumbImage.isValid());
    EXPECT_EQ (slider.thumbImage.getWidth(), 63);
    EXPECT_EQ (slider.thumbImage.getHeight(), 74);
    // The slider is half as high as the 74-pixel image, so the thumb is 31.5 wide.
    EXPECT_FLOAT_EQ (slider.getThumbWidth(), 63.0f * 37.0f / 74.0f);
    EXPECT_FLOAT_EQ (slider.getThumbHeight(), 37.0f);

    for (double v : { 0.0, std::exp (-0.3), 1.0 })
    {
        slider.setValue (v, juce::dontSendNotification);
        const auto thumb = slider.getThumbBounds();
        // The thumb is placed by its centre, at the position that JUCE itself gives for the value.
        // If the two differed, the thumb would jump away from the mouse when grabbed.
        EXPECT_FLOAT_EQ (thumb.getCentreX(), slider.getPositionOfValue (v));
        EXPECT_FLOAT_EQ (thumb.getY(), 0.0f);
        EXPECT_FLOAT_EQ (thumb.getHeight(), 37.0f);
    }

    // The thumb's travel keeps the whole image inside the slider.
    slider.setValue (0.0, juce::dontSendNotification);
    // At both ends of the range the thumb just touches the slider's edge, with a tolerance of one
    // pixel for the rounding of the slider's travel.
    EXPECT_NEAR (slider.getThumbBounds().getX(), 0.0f, 1.0f);
    slider.setValue (1.0, juce::dontSendNotification);
    EXPECT_NEAR (slider.getThumbBounds().getRight(), 300.0f, 1.0f);

    // Only the thumb is drawn: the rest of the slider stays see-through.
    slider.setValue (0.0, juce::dontSendNotification);
    const auto picture = slider.createComponentSnapshot (slider.getLocalBounds());
    // With the value at 0 the thumb covers x = 0 to about 31, so x = 200 must be transparent and x
    // = 9 must not. The bars behind the slider are visible through that transparent part.
    EXPECT_EQ (picture.getPixelAt (200, 18).getAlpha(), 0);
    EXPECT_GT (picture.getPixelAt (9, 18).getAlpha(), 0);
    // The slider is a local object, so the shared look and feel is taken off before it goes out of
    // scope.
    slider.setLookAndFeel (nullptr);
}

namespace
{
/** A processor whose level parameter defaults to something other than 0 dB. */
class LevelParameterProcessor : public cmn::DummyProcessor
{
public:
    LevelParameterProcessor() : state (*this, nullptr, "params", makeLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        // The range's start and end are ignored, as they are 0 and 1 anyway. The same function
        // serves for both conversions and for snapping, so the normalised value the host sees
        // equals the slider's value.
        auto clamp = [] (float, float, float v) { return juce::jlimit (0.0f, 1.0f, v); };
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // The default of 0.25 is far from exp (-0.3) = 0.741, so a double-click that returned to
        // the parameter's default would be told apart from one that goes to 0 dB.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "in_level", 1 }, "Input",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f, clamp, clamp, clamp), 0.25f));
        return layout;
    }

    juce::AudioProcessorValueTreeState state;
};

/** A level fader in a window, its slider attached to the level parameter, with the host's
    view of that parameter recorded. */
struct AttachedLevelFader : public testing::Test
{
    AttachedLevelFader()
    {
        fader.setLookAndFeel (cmn::PluginLookAndFeel::getInstance());
        fader.setBounds (10, 10, 440, 40);
        window.addAndMakeVisible (fader);
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.state, "in_level", slider);
    }

    ~AttachedLevelFader() override
    {
        // The attachment listens to the slider and to the parameter, so it goes first, while both
        // still exist.
        attachment.reset();
        fader.setLookAndFeel (nullptr);
    }

    // The order of these members matters: the parameter is looked up in the processor, the
    // recorder needs both, and the slider is part of the fader, so each one must come after what
    // it uses.
    LevelParameterProcessor processor;
    juce::RangedAudioParameter& parameter { *processor.state.getParameter ("in_level") };
    GestureRecorder host { processor, parameter };
    ControlWindow window { 460, 60 };
    // Built without an OpenGL registry, since these tests deal with the slider and not with the
    // bars.
    Fader fader { nullptr };
    juce::Slider& slider { fader.getVolumeSlider() };
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
}

TEST_F (AttachedLevelFader, doubleClickReturnsToZeroDbWhateverTheParameterDefaultAsOneHostGesture)
{
    EXPECT_FLOAT_EQ ((float) slider.getValue(), 0.25f) << "the attachment shows the parameter";
    parameter.setValueNotifyingHost (0.9f);
    EXPECT_FLOAT_EQ ((float) slider.getValue(), 0.9f) << "host changes move the slider";
    // Forgets the change made just above, which was sent outside a gesture and would spoil the
    // counts.
    host.reset();

    // Clicks once on each side of the slider's middle, as the result must not depend on where the
    // double-click lands.
    for (int x : { 60, 400 })
    {
        SCOPED_TRACE (x);
        window.doubleClick (window.at (slider, { x, 20 }));
        dispatchPendingMessages();

        EXPECT_NEAR (slider.getValue(), std::exp (-0.3), 1e-6);
        EXPECT_NEAR (parameter.getValue(), std::exp (-0.3), 1e-6) << "not the parameter's default of 0.25";
        // A host records automation between the begin and end of a gesture, so each change has to
        // fall inside one and each begin needs its end.
        EXPECT_EQ (host.changesOutsideGesture, 0);
        EXPECT_EQ (host.begins, host.ends);
        EXPECT_FALSE (host.inGesture);

        // Moves the parameter away from 0 dB so that the second pass has something to change, then
        // clears the record of this move.
        parameter.setValueNotifyingHost (0.5f);
        host.reset();
    }
}

TEST_F (AttachedLevelFader, draggingMovesTheParameterInTenthsOfADbInsideOneGesture)
{
    host.reset();

    window.press (window.at (slider, { 150, 20 }));
    // Two moves at different positions within one press, so a slider that opened a gesture for
    // each move would fail the count of 1 below.
    window.dragTo (window.at (slider, { 210, 20 }));
    window.dragTo (window.at (slider, { 260, 22 }));
    window.release (window.at (slider, { 260, 22 }));
    dispatchPendingMessages();

    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_GT (host.changes, 0);
    EXPECT_EQ (host.changesOutsideGesture, 0);

    // The parameter stores a float, so the tolerance is wider than the one used for the slider's
    // own snapping in double precision.
    const auto tenths = (20.0 * std::log ((double) parameter.getValue()) + 6.0) * 10.0;
    EXPECT_NEAR (tenths, std::round (tenths), 1e-3) << "the parameter lands on a 0.1 dB step";
    EXPECT_NEAR (slider.getValue(), parameter.getValue(), 1e-6);
}

//==============================================================================
TEST_F (LevelFaderTest, theOpenGLPassShowsTheGradientUpToTheLevelTheBackgroundBeyondAndTheClipMarkInRed)
{
    const juce::Colour background (0xff202a36);
    fader->barBackgroundColour = background;
    attachWithoutTimer();

    // Left at 0 dB (0.74 of the bar), right at +6 dB (full, with the clip mark).
    writePeaks (*fader, 2, { 0.0f, 6.0f });
    fader->updateBars();
    ASSERT_EQ (fader->getNumBars(), 2);
    // Drawing takes place outside the test's own calls, so a few frames must pass before the
    // picture read back can be relied on to show the new levels.
    ASSERT_TRUE (window.waitForFrames (4));
    const auto frame = window.readFrame();
    ASSERT_TRUE (frame.isValid());
    saveScreenshot (frame, "level-fader-gl-pass");

    // The bar picture, sampled along its middle row where a bar pixel maps to it.
    const auto picture = juce::ImageFileFormat::loadFrom (cmn::BinaryData::levelBarHorzPng, (size_t) cmn::BinaryData::levelBarHorzPngSize);
    ASSERT_EQ (picture.getWidth(), 540);
    ASSERT_EQ (picture.getHeight(), 14);

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        // The bar's bounds are relative to the fader, while the frame is addressed in the editor's
        // coordinates.
        const auto r = window.editor.getLocalArea (fader.get(), fader->getBar (i)->getBounds());
        const auto cy = r.getCentreY();
        const auto level = i == 0 ? std::exp (-0.3) : 1.0;
        // One pixel before the point where the fill ends, so that a sample does not fall on the
        // edge itself. Going 6 to the left is inside the fill, and going 3 to the right is beyond
        // it.
        const auto litEnd = r.getX() + r.getWidth() * level - 1.0;

        auto expectedAt = [&] (int x) {
            // Uses the pixel's centre and the full width of the bar, not the filled part. A lower
            // level therefore uncovers less of the gradient and does not squeeze it. In a bar 406
            // wide, the pixel 3 from the left gives u = 3.5 / 406 and picture column 4.
            const auto u = (x + 0.5 - r.getX()) / r.getWidth();
            return picture.getPixelAt (juce::jlimit (0, 539, (int) (u * 540.0)), 7);
        };

        // For the full bar, the last position lies 7 pixels before the right edge and so stays
        // clear of the 4-pixel clip mark.
        for (int x : { r.getX() + 3, r.getX() + r.getWidth() / 3, (int) litEnd - 6 })
            EXPECT_TRUE (coloursMatch (pixelAt (frame, x, cy), expectedAt (x), 14))
                << "gradient at " << x << ": " << pixelAt (frame, x, cy).toDisplayString (false)
                << " expected " << expectedAt (x).toDisplayString (false);

        if (i == 0)
        {
            EXPECT_TRUE (coloursMatch (pixelAt (frame, (int) litEnd + 3, cy), background)) << "beyond the level";
            EXPECT_TRUE (coloursMatch (pixelAt (frame, r.getRight() - 2, cy), background)) << "no clip mark";
        }
        else
        {
            // The mark covers the last 4 pixels: 2 from the right is inside it, while 5 from the
            // right must show the gradient again.
            EXPECT_TRUE (coloursMatch (pixelAt (frame, r.getRight() - 2, cy), juce::Colours::red)) << "clip mark";
            EXPECT_TRUE (coloursMatch (pixelAt (frame, r.getRight() - 5, cy), expectedAt (r.getRight() - 5), 14))
                << "the mark is 4 px wide";
        }
    }

    // The low end is dark green, the high end amber.
    const auto full = window.editor.getLocalArea (fader.get(), fader->getBar (1)->getBounds());
    const auto low = pixelAt (frame, full.getX() + 2, full.getCentreY());
    // Eight pixels from the end, to read the gradient and not the red clip mark.
    const auto high = pixelAt (frame, full.getRight() - 8, full.getCentreY());
    EXPECT_GT (low.getGreen(), low.getRed());
    EXPECT_GT (high.getRed(), high.getBlue() + 60);

    // With the bars fallen to nothing, only the background is left.
    for (int tick = 0; tick < 160; ++tick)
        fader->updateBars();

    // Waits again, as the frame already on screen may still show the old levels.
    ASSERT_TRUE (window.waitForFrames (2));
    const auto empty = window.readFrame();
    const auto r = window.editor.getLocalArea (fader.get(), fader->getBar (0)->getBounds());
    EXPECT_TRUE (coloursMatch (pixelAt (empty, r.getX() + 3, r.getCentreY()), background));
    EXPECT_TRUE (coloursMatch (pixelAt (empty, r.getRight() - 2, r.getCentreY()), background));
}
