#include "cmn/ui/PluginStatusBar.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

PluginStatusBar::PluginStatusBar (PluginEditor& editorToUse)
    : editor (editorToUse)
{
    setOpaque (true);
}

PluginStatusBar::~PluginStatusBar() = default;

void PluginStatusBar::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->toolbarColour);
}

} // namespace cmn
