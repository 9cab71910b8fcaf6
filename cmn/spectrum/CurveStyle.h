#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cmn
{

/** How one curve of the spectrum display is drawn. fillFlags: 0 = no fill, any other value
    fills; bit 1 puts the fill's baseline on the fill area's top edge instead of its bottom edge,
    bit 8 fades the fill out towards the baseline, bit 0x10 ends the fill area at the 0 dB line. */
struct CurveStyle
{
    enum FillFlags
    {
        baselineAtTop = 1,
        gradientFill = 8,
        fillToZeroDb = 0x10
    };

    juce::Colour strokeColour;
    juce::Colour fillColour;
    float strokeWidth = 1.0f;
    int fillFlags = 0;
};

} // namespace cmn
