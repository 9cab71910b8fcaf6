// A window that shows no change lets its vertical-blank timer rest (on Linux, after it has
// given back its paint image); a later repaint and a later vertical-blank listener must still be
// served at once, as before the rest.
#include <gtest/gtest.h>

#include "tests/common/MessageLoop.h"
#include "tests/common/TestWindow.h"
#include "tests/gui/ui/ScreenGrab.h"

using namespace copperhaze::test;

namespace
{
/** The window's paints, counted. */
class CountingWindow : public TestWindow
{
public:
    CountingWindow() : TestWindow (juce::Colours::darkblue, 200, 150) {}

    void paint (juce::Graphics& g) override
    {
        ++paints;
        TestWindow::paint (g);
    }

    int paints = 0;
};

// Longer than the time after which an unchanged window gives back its paint image and rests.
constexpr int restMilliseconds = 3500;

bool screenShows (const juce::Component& c, juce::Colour colour)
{
    const auto grab = grabScreenArea (c.getScreenBounds());
    return grab.isValid() && grab.getPixelAt (grab.getWidth() / 2, grab.getHeight() / 2).withAlpha (1.0f) == colour;
}
}

TEST (RestingWindow, aRepaintAndAVBlankListenerAfterTheRestAreServed)
{
    if (! grabScreenArea ({ 0, 0, 1, 1 }).isValid())
        GTEST_SKIP() << "the screen cannot be read back here";

    CountingWindow window;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.paints > 0 && screenShows (window, juce::Colours::darkblue); }));

    // Nothing changes: nothing is painted.
    pumpMessagesFor (restMilliseconds);
    const auto paintsAtRest = window.paints;
    pumpMessagesFor (500);
    EXPECT_EQ (window.paints, paintsAtRest);

    // A change after the rest reaches the screen.
    window.colour = juce::Colours::orange;
    window.repaint();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return window.paints > paintsAtRest && screenShows (window, juce::Colours::orange); }));

    // Twice: the timer rests again after that paint and wakes again.
    pumpMessagesFor (restMilliseconds);
    window.colour = juce::Colours::green;
    window.repaint();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return screenShows (window, juce::Colours::green); }));

    // A listener that arrives while the window rests gets its vertical blanks, and a repaint
    // requested from one is painted.
    pumpMessagesFor (restMilliseconds);
    int blanks = 0;
    juce::VBlankAttachment attachment (&window, [&] {
        if (++blanks == 3)
        {
            window.colour = juce::Colours::white;
            window.repaint();
        }
    });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return blanks >= 3 && screenShows (window, juce::Colours::white); }));
}
