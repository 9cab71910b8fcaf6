/*
 * Turns a level source polled over time into a scrolling curve. A call to getPath samples the
 * source at most once per update interval, pushes the value to the front of the history and lays
 * the path out anew with rounded corners; calls in between return the path as it stands. The
 * layout comes from setArea, which may run on another thread than getPath: the lock covers the
 * history and the layout, but not reads of the path returned by reference.
 */
#include "cmn/spectrum/LevelMeterTimeline.h"

#include "cmn/spectrum/PathCornerRounding.h"

namespace cmn
{

LevelMeterTimeline::LevelMeterTimeline (std::function<float()> source)
    : history (1), levelSource (std::move (source))
{
}

LevelMeterTimeline::~LevelMeterTimeline() = default;

void LevelMeterTimeline::setArea (const juce::Rectangle<int>& newArea, const juce::Range<float>& dbRange)
{
    const juce::ScopedLock sl (lock);
    area = newArea;
    minDb = dbRange.getStart();
    maxDb = dbRange.getEnd();

    if (historySize < area.getWidth())
    {
        // New entries repeat the oldest one, so a history that never filled stays "no data yet".
        history.resize ((size_t) area.getWidth(), history[(size_t) historySize - 1]);
        historySize = area.getWidth();
        path.clear();
        path.preallocateSpace (3 * historySize + 12);
    }
}

const juce::Path& LevelMeterTimeline::getPath()
{
    return getPathAt (juce::Time::getMillisecondCounterHiRes());
}

const juce::Path& LevelMeterTimeline::getPathAt (double nowMs)
{
    // Zero stands for no call yet: the first call starts the clock, and the first sample comes an
    // interval later.
    if (lastUpdateMs == 0.0)
        lastUpdateMs = nowMs;

    if (nowMs - lastUpdateMs >= updateIntervalMs)
    {
        lastUpdateMs = nowMs;
        const int numPoints = rebuildPath (nowMs / 1000.0);

        if (cornerSize >= 1.0f && numPoints > 0)
            roundPathCorners (path, cornerSize, numPoints);
    }

    return path;
}

int LevelMeterTimeline::rebuildPath (double timeSeconds)
{
    path.clear();

    if (! levelSource)
        return 0;

    const float level = levelSource();

    // The lock also keeps setArea from growing the history while it is shifted and read.
    const juce::ScopedLock sl (lock);

    std::move_backward (history.begin(), history.begin() + historySize - 1, history.begin() + historySize);
    history[0] = { timeSeconds, level };

    if (area.getWidth() <= 0 || area.getHeight() <= 0 || minDb == maxDb)
        return 0;

    const auto top = (float) area.getY(), bottom = (float) area.getBottom();
    auto yOf = [&] (float db) { return juce::roundToInt (bottom + (db - minDb) * (top - bottom) / (maxDb - minDb)); };
    // At 250 pixels per second an entry 0.1 s old lies 25 pixels right of the area's left edge.
    auto xOf = [&] (double t) { return juce::roundToInt ((timeSeconds - t) * pixelsPerSecond + area.getX()); };

    int lastX = area.getX(), lastY = yOf (history[0].levelDb);
    path.startNewSubPath ((float) lastX, (float) lastY);
    int numPoints = 1;

    for (int i = 1; i < historySize; ++i)
    {
        if (lastX > area.getRight() || ! (history[(size_t) i].timeSeconds > 0.0))
            break;

        const int x = xOf (history[(size_t) i].timeSeconds);

        // Of the entries that round to the same column the newest, met first, gives the height.
        if (x != lastX)
        {
            lastX = x;
            lastY = yOf (history[(size_t) i].levelDb);
            path.lineTo ((float) lastX, (float) lastY);
            ++numPoints;
        }
    }

    path.lineTo ((float) area.getRight(), (float) lastY);
    return numPoints + 1;
}

} // namespace cmn
