/*
 * Fills the main area with the shared panel colour; the fill covers every pixel, as the opaque
 * flag set at construction demands.
 */
#include "cmn/ui/PluginPanel.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

PluginPanel::PluginPanel (PluginEditor& editorToUse)
    : editor (editorToUse)
{
    setOpaque (true);
    setSize (250, 250);
}

PluginPanel::~PluginPanel() = default;

void PluginPanel::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->panelColour);
}

} // namespace cmn
