#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{

/** One horizontal grid line of the spectrum display. y is in the display's own coordinates, the
    plot area's offset included. A default line (what an out-of-range read of a juce::Array
    gives) is {0, 0, 0, "", 1}. */
struct LevelGridLine
{
    int depth = 0;
    double db = 0.0;
    float y = 0.0f;
    juce::String label;
    float alpha = 1.0f;
};

} // namespace cmn
