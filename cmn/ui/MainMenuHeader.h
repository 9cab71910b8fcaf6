#pragma once

#include "cmn/ui/PluginEditor.h"

namespace cmn
{

/** The main menu's header at the top of the side panel: the effect's logo on the header
    colour. */
class PluginEditor::MainMenuHeader : public juce::Component
{
public:
    explicit MainMenuHeader (PluginEditor& owner);
    ~MainMenuHeader() override;

    /** The image the header shows (a null image shows none); it is scaled once, when first
        painted at another size. */
    void setLogo (const juce::Image& image);
    const juce::Image& getLogo() const noexcept { return logo; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    PluginEditor& editor;
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuHeader)
};

} // namespace cmn
