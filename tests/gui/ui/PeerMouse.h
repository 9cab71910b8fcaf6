#pragma once

// Stand-in mouse for the GUI tests: events sent through a window's peer as the window system
// would send them, with event times the test chooses.

#include <juce_gui_basics/juce_gui_basics.h>

namespace copperhaze::test
{

/** Sends mouse events through a window's peer at positions in that window, with
    times the test chooses: presses more than the double-click time apart stay single clicks. */
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& windowToUse) : window (windowToUse) {}

    /** The position of a point of a component inside the window. */
    juce::Point<int> at (juce::Component& c, juce::Point<int> local) const { return window.getLocalPoint (&c, local); }

    /** A press of the button. JUCE's own modifiers hold it until the release, as a press from
        the X server would: the server's crossing events in between then do not count as a
        release. */
    void press (juce::Point<int> p, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier, int later = 1000)
    {
        pressed = button;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (button);
        send (p, juce::ModifierKeys (button), later);
    }

    void dragTo (juce::Point<int> p) { send (p, juce::ModifierKeys (pressed), 20); }

    void release (juce::Point<int> p)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        send (p, {}, 20);
    }

    void click (juce::Point<int> p, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        press (p, button);
        release (p);
    }

    /** Two clicks 40 ms apart at the same place. */
    void doubleClick (juce::Point<int> p)
    {
        click (p);
        press (p, juce::ModifierKeys::leftButtonModifier, 20);
        release (p);
    }

private:
    void send (juce::Point<int> p, juce::ModifierKeys mods, int millisecondsLater)
    {
        eventTime += millisecondsLater;
        if (auto* peer = window.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
    }

    juce::Component& window;
    juce::ModifierKeys::Flags pressed = juce::ModifierKeys::leftButtonModifier;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

} // namespace copperhaze::test
