#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginEditor;
class PluginProcessor;

/** The effect's face: its panel image scaled down, with the parameter controls placed at
    proportional positions. The effect's panel derives from it. */
class PluginControlPanel : public juce::Component
{
public:
    PluginControlPanel (PluginEditor& editor, float scale);
    ~PluginControlPanel() override;

    /** Builds and registers the controls; the editor calls it once. */
    virtual void createControls() = 0;
    virtual void showContextMenu() = 0;

    PluginProcessor& getProcessor() const;

protected:
    PluginEditor& editor;
    float scale;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginControlPanel)
};

} // namespace cmn
