/*
 * Paints two left-aligned lines of text on the menu colour, the name above the version, each cut
 * to the room the footer has.
 */
#include "cmn/ui/MainMenuFooter.h"

#include "cmn/ui/PluginAboutBox.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    constexpr int lineHeight = 22;
}

PluginEditor::MainMenuContent::MainMenuFooter::MainMenuFooter (PluginEditor& owner) : editor (owner)
{
    setWantsKeyboardFocus (false);
}

PluginEditor::MainMenuContent::MainMenuFooter::~MainMenuFooter() = default;

juce::String PluginEditor::MainMenuContent::MainMenuFooter::getNameLine()
{
    return juce::String (PluginAboutBox::makerName) + " " + PluginAboutBox::productShortName;
}

juce::String PluginEditor::MainMenuContent::MainMenuFooter::getVersionLine()
{
    return "Version " + PluginAboutBox::getVersionNumber();
}

void PluginEditor::MainMenuContent::MainMenuFooter::paint (juce::Graphics& g)
{
    auto& lf = *PluginLookAndFeel::getInstance();
    g.fillAll (lf.menuColour);

    // The margin never exceeds the footer's width, so w can't go negative: a width of 250 leaves
    // 230 for text, a width of 12 leaves 0.
    const int m = juce::jmin (getWidth(), 20);
    const int w = getWidth() - m;
    const int firstHeight = juce::jmin (getHeight(), lineHeight);

    g.setColour (lf.iconColour);
    g.setFont (lf.font.withHeight (lf.font.getHeight() * 1.15f));
    g.drawText (getNameLine(), m, 0, w, firstHeight, juce::Justification::centredLeft, true);

    g.setFont (lf.font);
    // The second line gets what the first one left, up to 22 pixels: a height of 60 gives both 22,
    // a height of 30 gives this one 8.
    g.drawText (getVersionLine(), m, firstHeight, w, juce::jmin (getHeight() - firstHeight, lineHeight),
                juce::Justification::centredLeft, true);
}

} // namespace cmn
