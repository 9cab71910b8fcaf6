#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace copperhaze::test
{

/** Real pointer and keyboard input through the X server's XTest extension, on a connection of
    its own: the events reach the plug-in's window as a user's would, through the server, to
    whichever window is under the pointer or has the focus. Positions are in screen pixels. */
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();

    /** False when there is no display or it lacks XTest. */
    bool isAvailable() const noexcept;

    void moveTo (juce::Point<int> position);
    void pressButton (int button = 1);
    void releaseButton (int button = 1);
    void click (juce::Point<int> position, int button = 1);
    void doubleClick (juce::Point<int> position);

    /** Presses at from, moves to to in small steps and releases there, pausing between steps
        so that the receiving message loop sees a drag. */
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 20);

    /** Presses and releases the key given by its keysym name ("Up", "Down", "a"), with Control
        held down while it is pressed when withControl is set. */
    void pressKey (const char* keysymName, bool withControl);

    /** One window of the X server's tree. */
    struct Window
    {
        unsigned long id = 0;
        juce::Rectangle<int> screenBounds;
        bool mapped = false;
        int depth = 0; // below the window the search started from
    };

    /** Every window below the given one, depth first, with its place on the screen. */
    std::vector<Window> getDescendants (unsigned long window) const;

    /** The top-level windows (children of the root) that are mapped. */
    std::vector<Window> getMappedTopLevelWindows() const;

    /** The screen's pixels in the area, as the X server holds them (what the user sees). */
    juce::Image grabScreen (juce::Rectangle<int> area) const;

private:
    void sync() const;

    struct Connection;
    std::unique_ptr<Connection> connection;
};

} // namespace copperhaze::test
