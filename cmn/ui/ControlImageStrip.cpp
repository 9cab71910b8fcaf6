/*
 * Chooses and draws one frame of a film strip for a control. Each constructor ends by dropping a
 * sheet that has no image, so a null sheet is the single sign of a missing strip and the methods
 * test for that. A proportion becomes a frame index, the index an area of the strip, and
 * getFrameTransform() places that area inside the control.
 */
#include "cmn/ui/ControlImageStrip.h"

#include <cmath>

namespace cmn
{

ControlImageStrip::ControlImageStrip (int resourceId)
    : ControlImageStrip (resourceId, {}, {})
{
}

ControlImageStrip::ControlImageStrip (int resourceId, juce::Rectangle<double> relative, juce::Rectangle<int> area)
    : sheet (std::make_unique<SpriteSheet> (resourceId)), relativeBounds (relative), imageArea (area)
{
    dropSheetWithoutImage();
}

ControlImageStrip::ControlImageStrip (const SpriteSheet& s, juce::Rectangle<double> relative, juce::Rectangle<int> area)
    : sheet (std::make_unique<SpriteSheet> (s)), relativeBounds (relative), imageArea (area)
{
    dropSheetWithoutImage();
}

void ControlImageStrip::dropSheetWithoutImage()
{
    if (! sheet->getImage().isValid())
        sheet.reset();
}

int ControlImageStrip::getFrameForProportion (double proportion) const noexcept
{
    const auto frames = getNumFrames();

    // NaN has to stop here: it would pass through the clamp, and converting it to int is
    // undefined.
    if (frames <= 0 || ! std::isfinite (proportion))
        return -1;

    // With 101 frames, 0.001 gives ceil (0.1) = 1 and 0.5 gives 50; 1.2 is clamped to the last,
    // 100.
    return (int) std::ceil ((frames - 1) * juce::jlimit (0.0, 1.0, proportion));
}

juce::AffineTransform ControlImageStrip::getFrameTransform (juce::Rectangle<float> area) const
{
    if (sheet == nullptr)
        return {};

    const auto fw = (float) sheet->getFrameWidth();
    const auto fh = (float) sheet->getFrameHeight();
    const juce::Rectangle<float> frame (0.0f, 0.0f, fw, fh);

    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (frame, area);
    const auto fitted = frame.transformedBy (fit);
    const auto placed = imageArea.isEmpty() ? frame : imageArea.toFloat();

    // The offset is in frame pixels, so it is scaled by the fit. A 50 x 50 frame in a 100 x 100
    // area at the origin, with imageArea (10, 0, 25, 25), is doubled, halved, then moved by 10 *
    // 100 / 50 = 20, covering x 20 to 70.
    return fit.followedBy (juce::AffineTransform::scale (placed.getWidth() / fw, placed.getHeight() / fh))
        .followedBy (juce::AffineTransform::translation (placed.getX() * fitted.getWidth() / fw,
                                                         placed.getY() * fitted.getHeight() / fh));
}

void ControlImageStrip::drawFrame (juce::Graphics& g, int index, juce::Rectangle<float> area) const
{
    if (sheet == nullptr || area.isEmpty())
        return;

    const auto source = sheet->getFrameArea (index);

    if (source.isEmpty() || g.isClipEmpty())
        return;

    // The sub-image shares the strip's pixels; nothing is copied.
    g.drawImageTransformed (sheet->getImage().getClippedImage (source), getFrameTransform (area), false);
}

} // namespace cmn
