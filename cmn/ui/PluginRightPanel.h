#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginEditor;

/** An opaque panel at the editor's right edge, created hidden, with a close button. */
class PluginRightPanel : public juce::Component
{
public:
    explicit PluginRightPanel (PluginEditor& editor);
    ~PluginRightPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PluginEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginRightPanel)
};

} // namespace cmn
