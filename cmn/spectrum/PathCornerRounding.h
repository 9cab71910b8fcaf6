#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cmn
{

/** Rebuilds the path in place with rounded corners between straight segments, giving the same
    elements as juce::Path::createPathWithRoundedCorners (cornerSize). numPoints is the caller's
    estimate of the path's point count, used to reserve room. Corner sizes of 0.01 and below
    leave the path unchanged. */
void roundPathCorners (juce::Path& path, float cornerSize, int numPoints);

} // namespace cmn
