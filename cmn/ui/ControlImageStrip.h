#pragma once

#include <juce_graphics/juce_graphics.h>

#include "cmn/ui/SpriteSheet.h"

namespace cmn
{

/** What a control owns of its film strip: a handle on the shared strip, where the control
    sits in its panel, and where a frame lands inside the control. */
class ControlImageStrip
{
public:
    /** The strip of an embedded resource, with both rectangles empty. */
    explicit ControlImageStrip (int resourceId);

    ControlImageStrip (int resourceId, juce::Rectangle<double> relativeBounds, juce::Rectangle<int> imageArea);

    /** A strip from a handle made elsewhere (bytes not in the resource table). */
    ControlImageStrip (const SpriteSheet& sheet, juce::Rectangle<double> relativeBounds, juce::Rectangle<int> imageArea);

    virtual ~ControlImageStrip() = default;

    /** True when the strip decoded to an image. */
    bool hasImage() const noexcept { return sheet != nullptr; }

    int getNumFrames() const noexcept { return sheet != nullptr ? sheet->getNumFrames() : 0; }

    /** The frame a control shows for a proportion p of its range: ceil ((frames - 1) * p), so
        p = 0 is the first frame, p = 1 the last, and anything above 0 at least the second. */
    int getFrameForProportion (double proportion) const noexcept;

    /** Draws one frame fitted, centred and proportions kept, into area, then scaled and moved by
        imageArea (in frame pixels); at the opacity of the colour set on g. Nothing for an index
        outside the strip. */
    void drawFrame (juce::Graphics& g, int index, juce::Rectangle<float> area) const;

    /** The transform drawFrame applies to a frame's pixels for that area. */
    juce::AffineTransform getFrameTransform (juce::Rectangle<float> area) const;

    /** Null when the resource did not decode to an image. */
    std::unique_ptr<SpriteSheet> sheet;

    /** The control's bounds as fractions of its panel: x and width of the panel's width, y and
        height of its height. */
    juce::Rectangle<double> relativeBounds;

    /** Offset and drawn size of a frame, in frame pixels; empty means the frame's own size in
        place. */
    juce::Rectangle<int> imageArea;

private:
    void dropSheetWithoutImage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlImageStrip)
};

} // namespace cmn
