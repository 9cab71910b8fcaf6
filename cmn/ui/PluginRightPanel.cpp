/*
 * Fills its area with the shared panel colour and keeps a close icon at the top right, which only
 * hides the panel, so the same object can be shown again.
 */
#include "cmn/ui/PluginRightPanel.h"
#include "cmn/ui/IconButtons.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/ResourceIds.h"

namespace cmn
{

PluginRightPanel::PluginRightPanel (PluginEditor& editorToUse)
    : editor (editorToUse)
{
    juce::ignoreUnused (editor);
    // Holds because paint fills the whole area.
    setOpaque (true);

    closeButton = createIconButton (ResId::closeIcon, 1.0f);
    closeButton->onClick = [this] { setVisible (false); };
    addAndMakeVisible (*closeButton);

    setSize (250, 250);
}

PluginRightPanel::~PluginRightPanel() = default;

void PluginRightPanel::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->panelColour);
}

void PluginRightPanel::resized()
{
    // The header row is 30 high, as tall as the button's place: no margin is left.
    const int m = juce::jmin (4, juce::jmax (0, (juce::jmin (getHeight(), 30) - 30) / 2));
    closeButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop);
    // At a width of 250 the button spans x 222 to 248 and y 2 to 28.
    closeButton->setBounds (getWidth() - m - 28, m + 2, 26, 26);
}

} // namespace cmn
