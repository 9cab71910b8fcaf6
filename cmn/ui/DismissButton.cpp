/*
 * Draws a cross from a path built once in unit coordinates and scaled to the button's height,
 * coloured by the shared look-and-feel; a click resets the button's state before it is passed on.
 */
#include "cmn/ui/DismissButton.h"

#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

DismissButton::DismissButton() : juce::Button ("dismiss_btn")
{
    cross.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.15f);
    cross.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.15f);
}

void DismissButton::clicked()
{
    // The dialog or bar this closes goes away under the mouse; do not leave the button lit.
    setState (juce::Button::buttonNormal);
    repaint();
    juce::Button::clicked();
}

void DismissButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto* lf = PluginLookAndFeel::getInstance();

    if (lf == nullptr)
        return;

    const auto background = highlighted ? (closeStyle ? lf->closeButtonOverColour : lf->titleButtonOverColour)
                                        : lf->titleBarColour;
    auto symbol = highlighted ? lf->textColour : lf->iconColour;

    g.fillAll (background);

    // A pressedAlpha of 0.6 gives 153 of 255; the limit keeps values outside 0 to 1 within a byte.
    if (! isEnabled() || down)
        symbol = symbol.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (pressedAlpha * 255.0f)));

    const auto h = (float) getHeight();
    // Insetting by 0.3 of the height leaves 0.4: a 30 pixel high button gets a 12 pixel cross.
    const auto square = juce::Rectangle<float> (((float) getWidth() - h) * 0.5f, 0.0f, h, h).reduced (h * 0.3f);

    if (! g.isClipEmpty())
    {
        g.setColour (symbol);
        g.fillPath (cross, cross.getTransformToScaleToFit (square, true));
    }
}

} // namespace cmn
