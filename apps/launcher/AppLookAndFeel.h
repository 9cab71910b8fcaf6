#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace launcher
{

/** JUCE's dark look with a roomier alert box: a 25-pixel margin all round, the buttons moved
    to match, and the warning sign drawn as a triangle. */
class AppLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    /** The icon's shape with its character cut out, for an icon of size s (drawAlertBox). */
    static juce::Path createIconPath (juce::MessageBoxIconType type, int s);
};

} // namespace launcher
