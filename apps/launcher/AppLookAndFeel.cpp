/*
 * Builds and paints alert boxes in two stages. createAlertWindow fixes a box's size and the places
 * of its buttons; drawAlertBox later paints the outline, background, icon and text at offsets
 * chosen for that enlarged layout. They share no state, so a changed margin in one has to be
 * matched by hand in the other.
 */
#include "apps/launcher/AppLookAndFeel.h"

namespace launcher
{

namespace
{
    constexpr int margin = 25;
    constexpr int buttonDrop = 40;
}

juce::AlertWindow* AppLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                      const juce::String& button1, const juce::String& button2,
                                                      const juce::String& button3, juce::MessageBoxIconType iconType,
                                                      int numButtons, juce::Component* associatedComponent)
{
    // Calls the V2 version directly: V4's own also enlarges the box and moves the buttons, so
    // going through it would add the space twice.
    auto* alert = juce::LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                           numButtons, associatedComponent);

    alert->setBounds (alert->getBounds().expanded (margin));

    // The box is now 50 pixels wider and higher, and children keep their place relative to its top
    // left corner. Moving the buttons 25 right keeps them centred; 40 down leaves 10 more pixels
    // below them.
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setTopLeftPosition (button->getPosition().translated (margin, buttonDrop));

    // The accessibility tree was built for the old layout.
    alert->invalidateAccessibilityHandler();
    return alert;
}

juce::Path AppLookAndFeel::createIconPath (juce::MessageBoxIconType type, int s)
{
    // For s = 90 the area runs from (15, 60) to (105, 150), clear of the text that drawAlertBox
    // starts at x = 121.
    const juce::Rectangle<float> area ((float) (s / 6), (float) (2 * s / 3), (float) s, (float) s);
    juce::Path icon;
    juce::String character;

    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
        // Comes before the glyphs are added, so that the character keeps its own corners.
        icon = icon.createPathWithRoundedCorners (5.0f);
        character = "!";
    }
    else
    {
        icon.addEllipse (area);
        character = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
    }

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (juce::Font ((float) s * 0.9f, juce::Font::bold), character, area.getX(), area.getY(),
                          area.getWidth(), area.getHeight(), juce::Justification::centred, 1);
    glyphs.createPath (icon);
    // Even-odd filling turns the character inside the shape into a hole.
    icon.setUsingNonZeroWinding (false);
    return icon;
}

void AppLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                   juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds().reduced (1);

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), 4.0f, 2.0f);

    // Keeps the fill and the icon off the outermost pixel, where the outline stays visible.
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), 4.0f);

    // Reaches 90 from an inner height of 70. With extra components or a third button the text
    // limits it too: 30 pixels of text give at most 80.
    auto s = juce::jmin (bounds.getHeight() + 20, 90);

    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        s = juce::jmin (s, textArea.getHeight() + 50);

    const auto type = alert.getAlertType();
    const bool hasIcon = type != juce::MessageBoxIconType::NoIcon;

    if (hasIcon)
    {
        const auto colour = type == juce::MessageBoxIconType::WarningIcon ? juce::Colour (0x66ff2a00)
                                                                          : juce::Colour (0x6600b0b9);
        g.setColour (colour);
        g.fillPath (createIconPath (type, s));
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (hasIcon ? 121 : 1, 50, bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20)
                            .toFloat());
}

} // namespace launcher
