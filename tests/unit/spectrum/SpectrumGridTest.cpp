// The spectrum display's grids as plain functions of the plot area: which lines exist, where they
// lie and which ones carry labels. Expected positions come from the axis formulas written out
// here, not from the code under test.
#include <gtest/gtest.h>

#include "cmn/spectrum/SpectrumGrid.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using cmn::SpectrumGrid;

namespace
{
const std::vector<float> gridFrequencies { 20.0f, 40.0f, 80.0f, 160.0f, 320.0f, 640.0f, 1250.0f,
                                           2500.0f, 5000.0f, 10000.0f, 20000.0f };

/** The curve's y of a level: +12 dB at the plot area's top, -96 dB at its bottom. */
double expectedY (double db, juce::Rectangle<int> plot)
{
    return plot.getY() + (12.0 - db) / 108.0 * plot.getHeight();
}

double expectedX (double frequency, juce::Rectangle<int> plot)
{
    return plot.getX() + std::log (frequency / 20.0) / std::log (1000.0) * plot.getWidth();
}

std::map<int, cmn::LevelGridLine> byLevel (const juce::Array<cmn::LevelGridLine>& lines)
{
    std::map<int, cmn::LevelGridLine> result;
    for (const auto& line : lines)
        result[(int) std::lround (line.db)] = line;
    return result;
}

struct LevelGridCase
{
    int plotHeight;
    int stepDb;                   // spacing of the lines
    std::set<int> labelledLevels; // every level that gets an axis label
};

std::set<int> levelsEvery (int step)
{
    std::set<int> levels;
    for (int db = 12; db >= -96; db -= step)
        levels.insert (db);
    return levels;
}
}

class LevelGridBySize : public testing::TestWithParam<LevelGridCase>
{};

TEST_P (LevelGridBySize, LinesFollowThePlotHeightAndOnlyEvenLevelsAreLabelled)
{
    const auto& c = GetParam();
    const juce::Rectangle<int> plot (3, 3, 600, c.plotHeight);
    const auto lines = SpectrumGrid::buildLevelLines (plot);
    const auto levels = byLevel (lines);

    std::set<int> found, labelled;
    for (const auto& [db, line] : levels)
    {
        found.insert (db);
        if (SpectrumGrid::hasAxisLabel (line))
            labelled.insert (db);

        EXPECT_DOUBLE_EQ (line.db, (double) db) << "whole levels only at these sizes";
        EXPECT_NEAR (line.y, expectedY (db, plot), 1.0e-3) << db << " dB lies where the curve draws it";
        EXPECT_NEAR (line.alpha, std::pow (0.55, line.depth), 1.0e-5) << db << " dB";
        EXPECT_EQ (line.label, (db > 0 ? "+" : "") + juce::String (db));
    }

    EXPECT_EQ ((int) lines.size(), (int) levels.size()) << "no level twice";
    EXPECT_EQ (found, levelsEvery (c.stepDb));
    EXPECT_EQ (labelled, c.labelledLevels);

    for (int db : { 12, 0, -96 })
        EXPECT_EQ (levels.at (db).depth, 0) << db << " dB is a main line";

    EXPECT_TRUE (std::is_sorted (lines.begin(), lines.end(),
                                 [] (const auto& a, const auto& b) { return a.depth < b.depth; }))
        << "main lines first, then each subdivision";
}

INSTANTIATE_TEST_SUITE_P (SpectrumGrid, LevelGridBySize, testing::Values (
                                                             // 6 dB apart is 22.2 pixels at 400: no pair is more than 40 pixels apart.
                                                             LevelGridCase { 400, 6, levelsEvery (6) },
                                                             // At 800 the 6 dB steps are 44.4 pixels apart and get split: +9, +3, -3 ... stay unlabelled.
                                                             LevelGridCase { 800, 3, levelsEvery (6) },
                                                             // At 200 pixels 12 dB steps are 22.2 pixels apart: the split stops there.
                                                             LevelGridCase { 200, 12, { 12, 0, -12, -24, -36, -48, -60, -72, -84, -96 } }));

TEST (SpectrumGrid, ZeroDbLineSplitsItsNeighboursOnlyWhereTheyAreFarApart)
{
    // 110 pixels: +12 to 0 is 12.2 pixels (no split), 0 to -96 is 97.8 (split to -48, then
    // -48 to 0 and -96 to -48 are 48.9 each: split again to -24 and -72, 24.4 apart).
    const juce::Rectangle<int> plot (0, 0, 100, 110);
    std::set<int> found;
    for (const auto& line : SpectrumGrid::buildLevelLines (plot))
        found.insert ((int) std::lround (line.db));

    EXPECT_EQ (found, (std::set<int> { 12, 0, -24, -48, -72, -96 }));
}

TEST (SpectrumGrid, PlotAreasOfThreePixelsOrLessBuildNoLines)
{
    for (const auto& plot : { juce::Rectangle<int> (3, 3, 0, 0), juce::Rectangle<int> (3, 3, 600, 3),
                              juce::Rectangle<int> (3, 3, 3, 400), juce::Rectangle<int> (3, 3, 1, 1),
                              juce::Rectangle<int> (3, 3, 2, 2) })
    {
        EXPECT_TRUE (SpectrumGrid::buildLevelLines (plot).isEmpty()) << plot.toString();
        EXPECT_TRUE (SpectrumGrid::buildFrequencyLines (plot, gridFrequencies).isEmpty()) << plot.toString();
    }

    const juce::Rectangle<int> justLargeEnough (3, 3, 4, 4);
    EXPECT_EQ (SpectrumGrid::buildLevelLines (justLargeEnough).size(), 3);
    EXPECT_GE (SpectrumGrid::buildFrequencyLines (justLargeEnough, gridFrequencies).size(), 21);
}

TEST (SpectrumGrid, EveryGridFrequencyHasAMainLineAndEveryNeighbourPairItsMean)
{
    for (int width : { 4, 100, 1018 })
    {
        const juce::Rectangle<int> plot (3, 3, width, 300);
        const auto lines = SpectrumGrid::buildFrequencyLines (plot, gridFrequencies);

        const auto find = [&] (float f) -> const cmn::FrequencyGridLine* {
            for (const auto& line : lines)
                if (std::abs (line.frequency - f) < 1.0e-3f)
                    return &line;
            return nullptr;
        };

        for (const float f : gridFrequencies)
        {
            const auto* line = find (f);
            ASSERT_NE (line, nullptr) << f << " Hz at width " << width;
            EXPECT_EQ (line->depth, 0);
            EXPECT_NEAR (line->alpha, 0.3f, 1.0e-6f);
            EXPECT_NEAR (line->x, expectedX (f, plot), 1.0e-2);
        }

        for (size_t i = 0; i + 1 < gridFrequencies.size(); ++i)
        {
            const float mean = (gridFrequencies[i] + gridFrequencies[i + 1]) * 0.5f;
            const auto* line = find (mean);
            ASSERT_NE (line, nullptr) << mean << " Hz at width " << width;
            EXPECT_EQ (line->depth, 1);
            EXPECT_NEAR (line->alpha, 0.3f * 0.55f, 1.0e-6f);
            EXPECT_NEAR (line->x, expectedX (mean, plot), 1.0e-2);
        }

        const auto* thirty = find (30.0f);
        ASSERT_NE (thirty, nullptr);
        EXPECT_GT (thirty->x, expectedX (20.0, plot));
        EXPECT_LT (thirty->x, expectedX (40.0, plot));

        EXPECT_TRUE (std::is_sorted (lines.begin(), lines.end(),
                                     [] (const auto& a, const auto& b) { return a.depth < b.depth; }));
    }
}

TEST (SpectrumGrid, WideFrequencyAxesAreSubdividedUntilTheLinesAreClose)
{
    // At 1018 pixels 20 ... 40 Hz spans 102 pixels: 30 Hz splits it, then 25 and 35 Hz
    // (30 to 40 Hz is 42 pixels), while 10 ... 20 kHz (102 pixels too) gets 15 kHz and then
    // 12.5 and 17.5 kHz.
    const juce::Rectangle<int> plot (3, 3, 1018, 300);
    std::set<int> frequencies;
    for (const auto& line : SpectrumGrid::buildFrequencyLines (plot, gridFrequencies))
        frequencies.insert ((int) std::lround (line.frequency * 10.0f));

    for (int tenths : { 250, 300, 350, 125000, 150000, 175000 })
        EXPECT_EQ (frequencies.count (tenths), 1u) << tenths / 10.0 << " Hz";

    // Narrow: only the means.
    const auto narrow = SpectrumGrid::buildFrequencyLines ({ 0, 0, 100, 100 }, gridFrequencies);
    EXPECT_EQ (narrow.size(), 21);
}

TEST (SpectrumGrid, AxisLabelTexts)
{
    const std::pair<float, const char*> cases[] {
        { 20.0f, "20 Hz" }, { 40.0f, "40 Hz" }, { 640.0f, "640 Hz" }, { 2500.0f, "2.5 kHz" }, { 5000.0f, "5.0 kHz" }, { 10000.0f, "10.0 kHz" }
    };

    for (const auto& [frequency, text] : cases)
        EXPECT_EQ (SpectrumGrid::frequencyLabel (frequency), juce::String (text)) << frequency;

    EXPECT_EQ (SpectrumGrid::levelLabel (12.0), "+12");
    EXPECT_EQ (SpectrumGrid::levelLabel (0.0), "0");
    EXPECT_EQ (SpectrumGrid::levelLabel (-96.0), "-96");
}
