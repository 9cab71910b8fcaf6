#include "cmn/ui/PluginRightPanel.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

PluginRightPanel::PluginRightPanel (PluginEditor& editorToUse)
    : editor (editorToUse)
{
    setOpaque (true);
    setSize (250, 250);
}

PluginRightPanel::~PluginRightPanel() = default;

void PluginRightPanel::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->panelColour);
}

void PluginRightPanel::resized() {}

} // namespace cmn
