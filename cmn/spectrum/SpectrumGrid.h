#pragma once

#include "cmn/spectrum/FrequencyGridLine.h"
#include "cmn/spectrum/LevelGridLine.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace cmn
{

/** The spectrum display's axes and grids: a logarithmic 20 Hz ... 20 kHz frequency axis and a
    -96 ... +12 dB level axis over a plot area, with grid lines that get denser as the plot area
    grows. Plain functions of the plot area, so the layout can be checked without a window. */
class SpectrumGrid
{
public:
    static constexpr double minDb = -96.0, maxDb = 12.0;
    static constexpr float minFrequency = 20.0f;

    /** Neighbouring lines further apart than this get a line between them. */
    static constexpr float levelLineSpacing = 40.0f;
    static constexpr float frequencyLineSpacing = 30.0f;

    /** Each subdivision's lines are fainter than their parents by this factor. */
    static constexpr float subdivisionFade = 0.55f;

    /** The plot area must be larger than this in both directions to get any grid line: below
        it the lines would only smear into one another. */
    static constexpr int minGridExtent = 3;

    /** Position along the frequency axis, 0 at 20 Hz and 1 at 20 kHz; 0 for f <= 0.01. */
    static double axisPosition (float frequency) noexcept;

    static float frequencyToX (float frequency, juce::Rectangle<int> plotArea) noexcept;

    /** The curve's y of a level (levels below -96 dB lie on the floor). */
    static float levelToY (double db, juce::Rectangle<int> plotArea) noexcept;

    /** The level lines sorted by depth (main lines first), with their labels. */
    static juce::Array<LevelGridLine> buildLevelLines (juce::Rectangle<int> plotArea);

    /** The frequency lines sorted by depth: one per grid frequency, and between neighbours at
        least their arithmetic mean. */
    static juce::Array<FrequencyGridLine> buildFrequencyLines (juce::Rectangle<int> plotArea,
                                                               const std::vector<float>& gridFrequencies);

    /** "+12", "0", "-6" ... */
    static juce::String levelLabel (double db);

    /** Only the even levels are labelled, so that a dense grid keeps readable labels. */
    static bool hasAxisLabel (const LevelGridLine& line) noexcept;

    /** "20 Hz", "640 Hz", "1.3 kHz", "10.0 kHz". */
    static juce::String frequencyLabel (float frequency);

    static bool canHoldGrid (juce::Rectangle<int> plotArea) noexcept;

private:
    static void addLevelLine (juce::Array<LevelGridLine>& lines, juce::Rectangle<int> plotArea,
                              int depth, double db, float alpha);
    static void subdivideFrequencies (juce::Array<FrequencyGridLine>& lines, juce::Rectangle<int> plotArea,
                                      int depth, float lo, float hi, float alpha);
};

} // namespace cmn
