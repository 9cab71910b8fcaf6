#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace copperhaze::test
{

/** A real top-level window on the (virtual) display, filled with one colour, that hands mouse
    and key events to its peer as the windowing system would. Each mouse event carries a time
    the caller chooses relative to the one before, so that clicks pair into double-clicks or
    stay apart as a test needs. */
class TestWindow : public juce::Component
{
public:
    /** Opens the window at (40, 40) and waits until it shows. */
    TestWindow (juce::Colour fill, int width, int height);

    void paint (juce::Graphics& g) override;

    /** Sends a key press through the window's peer. */
    void key (const juce::KeyPress& k);

    juce::Colour colour;

protected:
    /** Sends a mouse event through the window's peer, millisecondsLater after the previous one. */
    void sendMouse (juce::Point<int> position, juce::ModifierKeys mods, int millisecondsLater);

private:
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

} // namespace copperhaze::test
