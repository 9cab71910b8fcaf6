#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginEditor;

/** The editor's main area between toolbar and status bar; the effect's editor derives its own
    main panel from it. */
class PluginPanel : public juce::Component
{
public:
    explicit PluginPanel (PluginEditor& editor);
    ~PluginPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    /** Called once by the editor's init; the result is not used. */
    virtual bool initPanel() { return true; }

protected:
    PluginEditor& editor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPanel)
};

} // namespace cmn
