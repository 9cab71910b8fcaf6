#pragma once

#include "cmn/ui/MainMenuContent.h"

namespace cmn
{

/** The main menu's rows in the menu's colours; it never takes the keyboard focus, so the side
    panel keeps it (and its Escape). */
class PluginEditor::MainMenuContent::MainMenuList : public juce::ListBox
{
public:
    explicit MainMenuList (MainMenuContent& owner);
    ~MainMenuList() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;

private:
    void applyColours();

    MainMenuContent& owner;
    bool contentUpdated = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuList)
};

} // namespace cmn
