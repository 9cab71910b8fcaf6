/*
 * Compares two images exactly, the cheap properties first and then the pixel rows, stopping at the
 * first difference.
 */
#pragma once

#include <cstring>

#include <juce_graphics/juce_graphics.h>

namespace copperhaze::test
{

/** Same format, size and bytes in every pixel. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.isValid() != b.isValid() || a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;

    // Two invalid images count as equal, and there are no pixels to map.
    if (! a.isValid())
        return true;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    // Row by row, over the visible pixels only, so padding between lines cannot cause a
    // difference.
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;

    return true;
}

} // namespace copperhaze::test
