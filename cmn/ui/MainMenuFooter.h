#pragma once

#include "cmn/ui/MainMenuContent.h"

namespace cmn
{

/** Under the main menu's rows: the maker's and the product's name, and the version. */
class PluginEditor::MainMenuContent::MainMenuFooter : public juce::Component
{
public:
    explicit MainMenuFooter (PluginEditor& owner);
    ~MainMenuFooter() override;

    /** The two lines of text the footer shows. */
    static juce::String getNameLine();
    static juce::String getVersionLine();

    void paint (juce::Graphics& g) override;

    const int preferredHeight = 60;

private:
    PluginEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuFooter)
};

} // namespace cmn
