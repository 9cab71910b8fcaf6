#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace cmn
{

/** A short history of a level in dB, laid out as a curve whose newest level sits at the left
    edge and whose older levels scroll to the right at a fixed speed. */
class LevelMeterTimeline
{
public:
    explicit LevelMeterTimeline (std::function<float()> levelSource);
    virtual ~LevelMeterTimeline();

    /** Sets the layout area and the vertical range; grows the history to the area's width. */
    void setArea (const juce::Rectangle<int>& newArea, const juce::Range<float>& dbRange);

    /** Adds the current level when the update interval has passed and returns the curve. */
    const juce::Path& getPath();

    /** The same as getPath, at a given time of the high-resolution millisecond counter. */
    const juce::Path& getPathAt (double nowMs);

    int getHistorySize() const noexcept { return historySize; }

private:
    struct Entry
    {
        // Seconds of the millisecond counter as a double: a float would keep only about
        // 0.1 s of resolution after a few days of uptime, far coarser than a pixel's 4 ms.
        double timeSeconds = 0.0;
        float levelDb = 0.0f;
    };

    int rebuildPath (double timeSeconds);

    std::vector<Entry> history;
    int historySize = 1;
    float minDb = -100.0f, maxDb = 12.0f;
    double updateIntervalMs = 4.0;
    double pixelsPerSecond = 250.0;
    double lastUpdateMs = 0.0;
    juce::Path path;
    juce::CriticalSection lock;
    juce::Rectangle<int> area;
    float cornerSize = 10.0f;
    std::function<float()> levelSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterTimeline)
};

} // namespace cmn
