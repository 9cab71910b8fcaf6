/*
 * Gives the list the editor as its model and splits the content's height between the list and the
 * footer below it.
 */
#include "cmn/ui/MainMenuContent.h"

#include "cmn/ui/MainMenuFooter.h"
#include "cmn/ui/MainMenuList.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

PluginEditor::MainMenuContent::MainMenuContent (PluginEditor& owner, int rowHeight) : editor (owner)
{
    setOpaque (true);

    list = std::make_unique<MainMenuList> (*this);
    list->setModel (&editor);
    list->setRowHeight (rowHeight);
    addAndMakeVisible (*list);

    footer = std::make_unique<MainMenuFooter> (editor);
    addAndMakeVisible (*footer);

    // Comes after both children exist, because setSize calls resized, which dereferences them.
    setSize (250, 60);
    setWantsKeyboardFocus (false);
}

PluginEditor::MainMenuContent::~MainMenuContent()
{
    // The list doesn't own its model, so it lets go of the editor before the members are
    // destroyed.
    list->setModel (nullptr);
}

void PluginEditor::MainMenuContent::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->menuColour);
}

void PluginEditor::MainMenuContent::resized()
{
    // The footer is served first: a height of 400 leaves 340 for the list, a height of 60 or less
    // leaves it nothing.
    const int f = juce::jmin (getHeight(), footer->preferredHeight);
    footer->setBounds (0, getHeight() - f, getWidth(), f);
    list->setBounds (0, 0, getWidth(), getHeight() - f);
}

} // namespace cmn
