#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginEditor;

/** The editor's top bar. It holds nothing yet: the preset list, the preset and A/B buttons and
    the main-menu button come with the preset work. The editor paints the bar's colour. */
class PluginToolbar : public juce::Component
{
public:
    explicit PluginToolbar (PluginEditor& editor);
    ~PluginToolbar() override;

private:
    PluginEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginToolbar)
};

} // namespace cmn
