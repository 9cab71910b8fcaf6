/*
 * Opens a desktop window and feeds made-up key and mouse events straight to its peer, timing the
 * mouse events on a clock of its own.
 */
#include "tests/common/TestWindow.h"

#include "tests/common/MessageLoop.h"

namespace copperhaze::test
{

TestWindow::TestWindow (juce::Colour fill, int width, int height)
    : colour (fill)
{
    setOpaque (true);
    setBounds (40, 40, width, height);
    addToDesktop (0);
    setVisible (true);

    // Waits for the peer as well, since key and sendMouse do nothing without one.
    if (pumpMessagesUntil ([this] { return isShowing() && getPeer() != nullptr; }, 10000))
        runPendingMessages();
}

void TestWindow::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}

void TestWindow::key (const juce::KeyPress& k)
{
    if (auto* peer = getPeer())
        peer->handleKeyPress (k);
}

void TestWindow::sendMouse (juce::Point<int> position, juce::ModifierKeys mods, int millisecondsLater)
{
    // Moves on even without a peer. Steps of 50 and 600 put two events 50 and 650 ms after the
    // start.
    eventTime += millisecondsLater;

    if (auto* peer = getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, eventTime);
}

} // namespace copperhaze::test
