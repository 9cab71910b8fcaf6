/*
 * Copies the plug-in's menu colours into the list, at construction and again on each look-and-feel
 * change, and refreshes the rows on the first paint.
 */
#include "cmn/ui/MainMenuList.h"

#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

PluginEditor::MainMenuContent::MainMenuList::MainMenuList (MainMenuContent& ownerToUse)
    : juce::ListBox ({}, nullptr), owner (ownerToUse)
{
    applyColours();
    setWantsKeyboardFocus (false);
    // Refusing the focus isn't enough: a click could still make JUCE offer it to a parent instead.
    setMouseClickGrabsKeyboardFocus (false);
}

PluginEditor::MainMenuContent::MainMenuList::~MainMenuList() = default;

void PluginEditor::MainMenuContent::MainMenuList::applyColours()
{
    auto& lf = *PluginLookAndFeel::getInstance();
    setColour (juce::ListBox::backgroundColourId, lf.menuColour);
    setColour (juce::ListBox::outlineColourId, lf.menuColour);
    setColour (juce::ListBox::textColourId, lf.textColour);
}

void PluginEditor::MainMenuContent::MainMenuList::lookAndFeelChanged()
{
    juce::ListBox::lookAndFeelChanged();
    // Colours set on a component take precedence over those of its look and feel, so they must be
    // copied again to follow a change.
    applyColours();
}

void PluginEditor::MainMenuContent::MainMenuList::paint (juce::Graphics& g)
{
    // The rows are made from the model once before they are first seen.
    if (! contentUpdated)
    {
        contentUpdated = true;
        updateContent();
    }

    juce::ListBox::paint (g);
}

} // namespace cmn
