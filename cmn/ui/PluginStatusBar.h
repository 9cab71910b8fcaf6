#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginEditor;

/** The 30-pixel bar at the bottom of the editor: input fader, bypass switch, output fader. */
class PluginStatusBar : public juce::Component
{
public:
    explicit PluginStatusBar (PluginEditor& editor);
    ~PluginStatusBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    PluginEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStatusBar)
};

} // namespace cmn
