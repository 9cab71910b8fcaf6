#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cmn
{

/** A high-quality rescaled copy in the source's pixel format (ARGB, RGB or single channel).
    Premultiplied ARGB stays valid: no colour channel ends above its alpha. A null source, an
    unsupported format or a zero or negative size gives a null image. */
juce::Image resizeImage (const juce::Image& source, int width, int height);

/** Draws the image centred in area, scaled to fit with its proportions kept. */
void drawImageFitted (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);

} // namespace cmn
