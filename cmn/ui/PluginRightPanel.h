#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace cmn
{
class PluginEditor;

/** An opaque panel at the editor's right edge, created hidden, with a close button that hides
    it. The editor keeps the area it covers free while it is visible. */
class PluginRightPanel : public juce::Component
{
public:
    explicit PluginRightPanel (PluginEditor& editor);
    ~PluginRightPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Button* getCloseButton() const noexcept { return closeButton.get(); }

private:
    PluginEditor& editor;
    std::unique_ptr<juce::Button> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginRightPanel)
};

} // namespace cmn
