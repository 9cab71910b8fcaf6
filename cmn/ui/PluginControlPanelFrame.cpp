#include "cmn/ui/PluginControlPanelFrame.h"
#include "cmn/ui/PluginControlPanel.h"
#include "cmn/ui/PluginEditor.h"

namespace cmn
{

PluginControlPanelFrame::PluginControlPanelFrame (PluginEditor& editorToUse, PluginControlPanel& panel)
    : editor (editorToUse), controlPanel (panel)
{
    addAndMakeVisible (controlPanel);
    setCollapsed (false);
}

PluginControlPanelFrame::~PluginControlPanelFrame() = default;

void PluginControlPanelFrame::setCollapsed (bool shouldBeCollapsed)
{
    collapsed = shouldBeCollapsed;
    controlPanel.setVisible (! collapsed);
    controlPanel.setTopLeftPosition (0, titleBarHeight);
    setSize (controlPanel.getWidth() + 4, controlPanel.getHeight() + titleBarHeight + 4);
}

} // namespace cmn
