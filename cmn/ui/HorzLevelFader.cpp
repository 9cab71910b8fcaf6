/*
 * Puts a text label in front of the bars and slider of LevelFader. The label's width drives the
 * layout: getBarArea begins where the label ends, LevelFader::resized places its children there,
 * and paint writes the text in the strip left free.
 */
#include "cmn/ui/HorzLevelFader.h"

#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginLookAndFeel.h"

#include <cmath>

namespace cmn
{

HorzLevelFader::HorzLevelFader (PluginEditor& editorToUse, const juce::String& labelText, juce::Colour colour)
    : LevelFader (editorToUse.renderManager.get()),
      editor (editorToUse),
      label (labelText),
      labelColour (colour)
{
    // LevelFader's constructor made the component non-opaque; opacity holds here because paint
    // fills the whole bounds.
    setOpaque (true);
    getVolumeSlider().setPopupDisplayEnabled (true, true, &editor, 2000);
}

int HorzLevelFader::getLabelWidth() const
{
    // Rounded up before the quarter is added: a text of 39.2 px counts as 40 and gives 50.
    const auto textWidth = (int) std::ceil (PluginLookAndFeel::getInstance()->boldFont.getStringWidthFloat (label));
    return juce::roundToInt (textWidth * 1.25);
}

juce::Rectangle<float> HorzLevelFader::getLabelArea (juce::Rectangle<float>& area) const
{
    auto strip = area.removeFromLeft (juce::jmin ((float) getLabelWidth(), area.getWidth()));
    return strip.reduced (2.0f, 0.0f);
}

juce::Rectangle<float> HorzLevelFader::getBarArea()
{
    // The cap keeps the bar width from going negative when the fader is narrower than its label.
    const auto labelWidth = (float) juce::jmin (getLabelWidth(), getWidth());
    return { labelWidth, 0.0f, (float) getWidth() - labelWidth, (float) getHeight() };
}

void HorzLevelFader::paint (juce::Graphics& g)
{
    auto* lf = PluginLookAndFeel::getInstance();
    g.fillAll (lf->toolbarColour);

    // A transparent colour hides the text, but getBarArea still keeps its space free.
    if (label.isNotEmpty() && ! labelColour.isTransparent())
    {
        g.setFont (lf->boldFont);
        g.setColour (labelColour);
        g.drawText (label, juce::Rectangle<int> (2, 0, juce::jmax (juce::jmin (getWidth(), getLabelWidth()) - 4, 0), juce::jmax (getHeight(), 0)),
                    juce::Justification::centredRight, true);
    }

    // A fader left without a measurer must not keep animating.
    if (getLevelMeasurer() == nullptr && getUpdateTimer().isTimerRunning())
    {
        resetLevels();
        getUpdateTimer().stopTimer();
    }
}

} // namespace cmn
