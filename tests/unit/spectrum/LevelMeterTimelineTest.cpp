#include <gtest/gtest.h>

#include "cmn/spectrum/LevelMeterTimeline.h"

#include <cmath>

namespace
{
/** A level source that hands out the given levels in turn and counts its calls. */
struct Levels
{
    std::vector<float> values;
    int calls = 0;

    std::function<float()> source()
    {
        return [this] { return values[(size_t) std::min (calls++, (int) values.size() - 1)]; };
    }
};

// Area 108 pixels high for -96 ... +12 dB: a level L lies at y = top + 12 - L.
const juce::Rectangle<int> area (10, 20, 200, 108);
const juce::Range<float> range (-96.0f, 12.0f);

float yOf (float db) { return (float) juce::roundToInt (20.0f + 12.0f - db); }

juce::Path rounded (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    return p.createPathWithRoundedCorners (10.0f);
}
}

TEST (LevelMeterTimeline, FirstCallStartsTheClockAndLaterCallsAddOneEntryPerInterval)
{
    Levels levels { { -6.0f, -12.0f, -24.0f, -30.0f } };
    cmn::LevelMeterTimeline timeline (levels.source());
    timeline.setArea (area, range);

    EXPECT_TRUE (timeline.getPathAt (1000.0).isEmpty());
    EXPECT_EQ (levels.calls, 0);

    EXPECT_FALSE (timeline.getPathAt (1004.0).isEmpty());
    EXPECT_EQ (levels.calls, 1);

    const juce::Path before = timeline.getPathAt (1004.0);
    EXPECT_EQ (timeline.getPathAt (1007.9), before); // less than 4 ms later: unchanged
    EXPECT_EQ (levels.calls, 1);

    timeline.getPathAt (1044.0);
    const auto& path = timeline.getPathAt (1084.0);
    EXPECT_EQ (levels.calls, 3);

    // Newest at the left edge, then 250 px/s to the right, then flat to the right edge.
    EXPECT_EQ (path, rounded ({ { 10, yOf (-24) }, { 20, yOf (-12) }, { 30, yOf (-6) }, { 210, yOf (-6) } }));
}

TEST (LevelMeterTimeline, StaysPixelExactAfterDaysOfUptime)
{
    Levels levels { { -10.0f, -20.0f, -10.0f, -20.0f, -10.0f } };
    cmn::LevelMeterTimeline timeline (levels.source());
    timeline.setArea (area, range);

    const double fiveDaysMs = 5.0 * 24.0 * 3600.0 * 1000.0 + 0.25;
    timeline.getPathAt (fiveDaysMs);
    for (int i = 1; i <= 4; ++i)
        timeline.getPathAt (fiveDaysMs + 4.0 * i);
    const auto& path = timeline.getPathAt (fiveDaysMs + 20.0);

    // 4 ms apart at 250 px/s is one pixel per entry.
    EXPECT_EQ (path, rounded ({ { 10, yOf (-10) }, { 11, yOf (-20) }, { 12, yOf (-10) }, { 13, yOf (-20) }, { 14, yOf (-10) }, { 210, yOf (-10) } }));
}

TEST (LevelMeterTimeline, StopsAfterTheFirstEntryBeyondTheRightEdge)
{
    Levels levels { { 0.0f, -10.0f, -20.0f, -30.0f, -40.0f, -50.0f } };
    cmn::LevelMeterTimeline timeline (levels.source());
    const juce::Rectangle<int> narrow (0, 20, 20, 108);
    timeline.setArea (narrow, range);

    timeline.getPathAt (1000.0);
    for (int i = 1; i <= 6; ++i)
        timeline.getPathAt (1000.0 + 40.0 * i);

    // Entries 10 px apart: 0, 10, 20 and 30 (beyond 20, the last one taken), then back to the edge.
    EXPECT_EQ (timeline.getPathAt (1240.0),
               rounded ({ { 0, yOf (-50) }, { 10, yOf (-40) }, { 20, yOf (-30) }, { 30, yOf (-20) }, { 20, yOf (-20) } }));
}

TEST (LevelMeterTimeline, EmptyAreaOrRangeGivesAnEmptyPath)
{
    const struct
    {
        juce::Rectangle<int> area;
        juce::Range<float> range;
    } cases[] = {
        { { 10, 20, 0, 108 }, range }, { { 10, 20, 200, 0 }, range }, { area, { -20.0f, -20.0f } }
    };

    for (const auto& c : cases)
    {
        Levels levels { { -6.0f } };
        cmn::LevelMeterTimeline timeline (levels.source());
        timeline.setArea (c.area, c.range);
        timeline.getPathAt (1000.0);
        EXPECT_TRUE (timeline.getPathAt (1010.0).isEmpty());
    }

    cmn::LevelMeterTimeline withoutSource (nullptr);
    withoutSource.setArea (area, range);
    withoutSource.getPathAt (1000.0);
    EXPECT_TRUE (withoutSource.getPathAt (1010.0).isEmpty());
}

TEST (LevelMeterTimeline, LevelsAboveTheRangeAreNotClamped)
{
    Levels levels { { 30.0f } };
    cmn::LevelMeterTimeline timeline (levels.source());
    timeline.setArea (area, range);
    timeline.getPathAt (1000.0);

    const auto bounds = timeline.getPathAt (1010.0).getBounds();
    EXPECT_EQ (bounds.getY(), yOf (30.0f));
    EXPECT_LT (bounds.getY(), (float) area.getY());
}

TEST (LevelMeterTimeline, HistoryGrowsWithTheAreaAndNeverShrinks)
{
    cmn::LevelMeterTimeline timeline ([] { return -10.0f; });
    EXPECT_EQ (timeline.getHistorySize(), 1);

    timeline.setArea ({ 0, 0, 300, 100 }, range);
    EXPECT_EQ (timeline.getHistorySize(), 300);

    timeline.setArea ({ 0, 0, 100, 100 }, range);
    EXPECT_EQ (timeline.getHistorySize(), 300);
}
