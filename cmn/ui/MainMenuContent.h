#pragma once

#include "cmn/ui/PluginEditor.h"

namespace cmn
{

/** The side panel's body under the main menu's header: the list of rows (whose model is the
    editor) above a footer with the product's name and version. Never takes the keyboard
    focus. */
class PluginEditor::MainMenuContent : public juce::Component
{
public:
    class MainMenuList;
    class MainMenuFooter;

    MainMenuContent (PluginEditor& owner, int rowHeight);
    ~MainMenuContent() override;

    MainMenuList& getList() const noexcept { return *list; }
    MainMenuFooter& getFooter() const noexcept { return *footer; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<MainMenuList> list;
    std::unique_ptr<MainMenuFooter> footer;
    PluginEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuContent)
};

} // namespace cmn
