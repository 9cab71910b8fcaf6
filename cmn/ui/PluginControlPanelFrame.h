#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginEditor;
class PluginControlPanel;

/** A small floating window inside the main panel that holds the control panel: title bar,
    drop shadow and collapse button. The user drags it about and collapses it to a tile. */
class PluginControlPanelFrame : public juce::Component
{
public:
    PluginControlPanelFrame (PluginEditor& editor, PluginControlPanel& controlPanel);
    ~PluginControlPanelFrame() override;

    void setCollapsed (bool shouldBeCollapsed);
    bool isCollapsed() const noexcept   { return collapsed; }

protected:
    PluginEditor& editor;
    PluginControlPanel& controlPanel;
    int titleBarHeight = 20;
    bool collapsed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginControlPanelFrame)
};

} // namespace cmn
