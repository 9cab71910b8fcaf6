#include "cmn/ui/PluginControlPanel.h"
#include "cmn/ui/PluginEditor.h"

namespace cmn
{

PluginControlPanel::PluginControlPanel (PluginEditor& editorToUse, float scaleToUse)
    : editor (editorToUse), scale (scaleToUse)
{
    setSize (400, 200);
}

PluginControlPanel::~PluginControlPanel() = default;

PluginProcessor& PluginControlPanel::getProcessor() const
{
    return *editor.pluginProcessor;
}

} // namespace cmn
