#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{

/** An icon button from a single-colour SVG resource drawn in pure black, recoloured with the
    look-and-feel's icon colours (accent when toggled on); made non-opaque, and given the alpha
    when it is below 1. */
std::unique_ptr<juce::DrawableButton> createIconButton (int id, float alpha = 1.0f);

/** An icon button whose black is replaced by the given colour in each state. Without a
    drawable resource the button has no images. */
std::unique_ptr<juce::DrawableButton> createIconButton (int id, juce::Colour normal, juce::Colour over,
                                                        juce::Colour down, juce::Colour disabled,
                                                        juce::Colour normalOn);

} // namespace cmn
