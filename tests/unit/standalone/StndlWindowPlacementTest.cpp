// Where the standalone main window opens: its stored position kept within the display that
// holds it, else centred on the main display.
#include "cmn/standalone/StndlPluginFrameWnd.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// Runs placeWindow over a table of layouts. A stored position off its display is moved by the
// least that brings the window inside, each axis on its own: on fullHd x 3000 becomes 1920 - 1024
// = 896, while y 50 stays.
TEST (StndlWindowPlacement, StoredPositionsAreKeptOnTheirDisplayAndMissingOnesCentred)
{
    const Rect fullHd (0, 0, 1920, 1040);        // a task bar below
    const Rect rightOfIt (1920, 0, 1280, 1024);  // a second display to the right
    const Rect leftOfIt (-1280, 100, 1280, 900); // and one to the left, lower

    struct Case
    {
        const char* what;
        juce::Array<Rect> displays;
        juce::Point<int> size;
        // nullopt means that nothing was stored. A negative coordinate can't stand for that, since
        // it is a real position on a display left of or above the main one.
        std::optional<juce::Point<int>> stored;
        Rect expected;
    };
    // The first display of a row is the main one. Centring halves the free space and adds the
    // display's origin: 10 + (1001 - 100) / 2 gives 460, the half pixel dropped. A window larger
    // than its display keeps its size, and its top-left corner is what stays visible.
    const Case cases[] = {
        { "no stored position: centred on the main display", { fullHd }, { 1024, 800 }, std::nullopt, { 448, 120, 1024, 800 } },
        { "odd sizes halve downwards", { Rect (10, 20, 1001, 701) }, { 100, 51 }, std::nullopt, { 460, 345, 100, 51 } },
        { "centred on the main display (listed first), not on another", { rightOfIt, fullHd }, { 1024, 800 }, std::nullopt, { 2048, 112, 1024, 800 } },
        { "inside its display: kept", { fullHd }, { 1024, 800 }, juce::Point<int> (100, 50), { 100, 50, 1024, 800 } },
        { "off the right edge: moved in", { fullHd }, { 1024, 800 }, juce::Point<int> (3000, 50), { 896, 50, 1024, 800 } },
        { "above and left of the display: moved in", { fullHd }, { 1024, 800 }, juce::Point<int> (-500, -300), { 0, 0, 1024, 800 } },
        { "wider and taller than the display: its top-left corner", { Rect (0, 0, 800, 600) }, { 1024, 800 }, juce::Point<int> (300, 200), { 0, 0, 1024, 800 } },
        { "mostly on the second display: kept within that one", { fullHd, rightOfIt }, { 1024, 800 }, juce::Point<int> (2500, 400), { 2176, 224, 1024, 800 } },
        { "on a display to the left with negative coordinates", { fullHd, leftOfIt }, { 1024, 800 }, juce::Point<int> (-1200, 0), { -1200, 100, 1024, 800 } },
        { "a display that is gone: the nearest one", { fullHd, rightOfIt }, { 1024, 800 }, juce::Point<int> (5000, 0), { 2176, 0, 1024, 800 } },
        { "partly off the right edge of a display left of the main one", { leftOfIt }, { 400, 300 }, juce::Point<int> (-100, 150), { -400, 150, 400, 300 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (cmn::StndlPluginFrameWnd::placeWindow (c.size, c.stored, c.displays), c.expected);
    }
}

} // namespace
