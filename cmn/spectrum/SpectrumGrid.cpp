/*
 * Turns the size of a plot area into positioned grid lines, fading with depth. Both builders place
 * the main lines first, map them to pixels through the axis functions and then halve the gaps
 * recursively until the spacing limits are met. A final stable sort orders the result by depth. No
 * state is kept between calls, so a new plot area means building both lists again.
 */
#include "cmn/spectrum/SpectrumGrid.h"

#include <algorithm>
#include <cmath>

namespace cmn
{

namespace
{
    template <typename Line>
    void sortByDepth (juce::Array<Line>& lines)
    {
        // Stability matters: lines of equal depth keep the order they were built in, so the main
        // level lines come out as +12, 0, -96.
        std::stable_sort (lines.begin(), lines.end(),
                          [] (const Line& a, const Line& b) { return a.depth < b.depth; });
    }
}

double SpectrumGrid::axisPosition (float frequency) noexcept
{
    // The guard keeps zero and negative input away from the logarithm. Values are not clamped
    // otherwise: 200 Hz gives 1/3, while 10 Hz gives a negative position left of the plot.
    return frequency > 0.01f ? std::log ((double) frequency / (double) minFrequency) / std::log (1000.0) : 0.0;
}

float SpectrumGrid::frequencyToX (float frequency, juce::Rectangle<int> plotArea) noexcept
{
    return (float) plotArea.getX() + (float) (axisPosition (frequency) * (double) plotArea.getWidth());
}

float SpectrumGrid::levelToY (double db, juce::Rectangle<int> plotArea) noexcept
{
    // Only the floor is clamped. 0 dB gives 12 / 108, a ninth of the height from the top, whereas
    // a level above +12 dB gives a negative position and a y above the plot area.
    const double position = (maxDb - juce::jmax (db, minDb)) / (maxDb - minDb);
    return (float) plotArea.getY() + (float) (position * (double) plotArea.getHeight());
}

bool SpectrumGrid::canHoldGrid (juce::Rectangle<int> plotArea) noexcept
{
    return plotArea.getWidth() > minGridExtent && plotArea.getHeight() > minGridExtent;
}

juce::String SpectrumGrid::levelLabel (double db)
{
    // String writes the minus of a negative number itself, so only the plus has to be added.
    const int rounded = juce::roundToInt (db);
    return (db > 0.0 ? "+" : "") + juce::String (rounded);
}

bool SpectrumGrid::hasAxisLabel (const LevelGridLine& line) noexcept
{
    // Rounds as levelLabel does, so the number tested is the number shown. Comparing with 0 also
    // works for negative levels, where an odd value leaves -1.
    return juce::roundToInt (line.db) % 2 == 0;
}

juce::String SpectrumGrid::frequencyLabel (float frequency)
{
    if (frequency < 1000.0f)
        return juce::String (juce::roundToInt (frequency)) + " Hz";

    return juce::String ((double) frequency / 1000.0, 1) + " kHz";
}

//==============================================================================
juce::Array<LevelGridLine> SpectrumGrid::buildLevelLines (juce::Rectangle<int> plotArea)
{
    juce::Array<LevelGridLine> lines;

    if (! canHoldGrid (plotArea))
        return lines;

    // Both ends must be in the list before 0 dB is added, since addLevelLine subdivides only
    // towards neighbours that already exist.
    lines.add ({ 0, maxDb, levelToY (maxDb, plotArea), levelLabel (maxDb), 1.0f });
    lines.add ({ 0, minDb, levelToY (minDb, plotArea), levelLabel (minDb), 1.0f });
    addLevelLine (lines, plotArea, 0, 0.0, 1.0f);

    sortByDepth (lines);
    return lines;
}

void SpectrumGrid::addLevelLine (juce::Array<LevelGridLine>& lines, juce::Rectangle<int> plotArea,
                                 int depth, double db, float alpha)
{
    // The lines are kept in falling level order until the final sort.
    int index = lines.size();

    for (int i = 0; i + 1 < lines.size(); ++i)
    {
        if (lines.getReference (i).db > db && db > lines.getReference (i + 1).db)
        {
            index = i + 1;
            break;
        }
    }

    // Example with a plot 432 pixels high, 4 per dB: 0 dB lies 48 pixels below +12, so a +6 line
    // follows; the 24 pixel gaps left on either side end that branch.
    const float y = levelToY (db, plotArea);
    lines.insert (index, { depth, db, y, levelLabel (db), alpha });

    const bool hasBefore = index > 0;
    const bool hasAfter = index + 1 < lines.size();
    // The neighbours are copied because the recursive calls insert into the array, which shifts
    // indices and may move its storage.
    const auto before = hasBefore ? lines[index - 1] : LevelGridLine();
    const auto after = hasAfter ? lines[index + 1] : LevelGridLine();
    const float childAlpha = alpha * subdivisionFade;

    if (hasBefore && y - before.y > levelLineSpacing)
        addLevelLine (lines, plotArea, depth + 1, (before.db + db) * 0.5, childAlpha);

    if (hasAfter && after.y - y > levelLineSpacing)
        addLevelLine (lines, plotArea, depth + 1, (db + after.db) * 0.5, childAlpha);
}

//==============================================================================
juce::Array<FrequencyGridLine> SpectrumGrid::buildFrequencyLines (juce::Rectangle<int> plotArea,
                                                                  const std::vector<float>& gridFrequencies)
{
    juce::Array<FrequencyGridLine> lines;

    if (! canHoldGrid (plotArea))
        return lines;

    constexpr float mainAlpha = 0.3f;

    for (const float f : gridFrequencies)
        lines.add ({ 0, f, frequencyToX (f, plotArea), mainAlpha });

    // Writing i + 1 < size avoids the unsigned wrap of size - 1 for an empty list. jmax collapses
    // a falling pair to one frequency, which adds a single line and ends the recursion.
    for (size_t i = 0; i + 1 < gridFrequencies.size(); ++i)
        subdivideFrequencies (lines, plotArea, 1, gridFrequencies[i],
                              juce::jmax (gridFrequencies[i + 1], gridFrequencies[i]), mainAlpha);

    sortByDepth (lines);
    return lines;
}

void SpectrumGrid::subdivideFrequencies (juce::Array<FrequencyGridLine>& lines, juce::Rectangle<int> plotArea,
                                         int depth, float lo, float hi, float alpha)
{
    // The arithmetic mean in Hz: on the logarithmic axis it lies right of the centre, so the
    // lower half keeps being split longer than the upper one.
    const float mid = lo + (hi - lo) * 0.5f;
    const float xMid = frequencyToX (mid, plotArea);
    const float xHi = frequencyToX (hi, plotArea);
    const float childAlpha = alpha * subdivisionFade;

    lines.add ({ depth, mid, xMid, childAlpha });

    // The upper half is the narrower one, and its width decides for both. At 1000 pixels, 20 to 40
    // Hz has its mean at 30; 30 to 40 spans about 42 pixels, so both halves are split again.
    if (xHi - xMid > frequencyLineSpacing)
    {
        subdivideFrequencies (lines, plotArea, depth + 1, lo, mid, childAlpha);
        subdivideFrequencies (lines, plotArea, depth + 1, mid, hi, childAlpha);
    }
}

} // namespace cmn
