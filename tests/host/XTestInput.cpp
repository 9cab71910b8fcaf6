/*
 * Injects pointer and keyboard events into the X server and reads back its window tree and pixels.
 * Each action queues XTest requests on the private connection, syncs so that the server has
 * handled them, then runs the JUCE message loop for a while so that windows in this process can
 * react. Clicks, drags and double clicks start with moveTo, since a button event carries no
 * position and lands wherever the pointer is. Apart from isAvailable, the methods use the display
 * unchecked, so callers must ask isAvailable first.
 */
#include "tests/host/XTestInput.h"

#if JUCE_LINUX

#include "tests/common/XScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <thread>

namespace copperhaze::test
{

namespace
{
    // Between injected events, so that the plug-in's message thread and the host's message
    // loop, which read the events, see them as separate moves, as from a hand.
    void pause (int milliseconds)
    {
        // Dispatches messages instead of sleeping: a plain sleep on the message thread would keep
        // the host's own windows from handling the event just sent.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
}

// Defined here so that the header needs no Xlib include; the destructor must therefore also be in
// this file, where the type is complete.
struct XTestInput::Connection
{
    ::Display* display = nullptr;
};

XTestInput::XTestInput()
    : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    // A display without XTest is closed and set to null, so that one null check answers for both
    // failures in isAvailable and in the destructor.
    if (connection->display != nullptr && ! XTestQueryExtension (connection->display, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (connection->display);
        connection->display = nullptr;
    }
}

XTestInput::~XTestInput()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool XTestInput::isAvailable() const noexcept
{
    return connection->display != nullptr;
}

void XTestInput::sync() const
{
    // XSync waits until the server has processed the requests, where a flush would only send them.
    // False leaves events that have arrived in the queue.
    XSync (connection->display, False);
}

void XTestInput::moveTo (juce::Point<int> position)
{
    // Screen -1 stands for the screen the pointer is on now.
    XTestFakeMotionEvent (connection->display, -1, position.x, position.y, CurrentTime);
    sync();
    pause (15);
}

void XTestInput::pressButton (int button)
{
    XTestFakeButtonEvent (connection->display, (unsigned int) button, True, CurrentTime);
    sync();
    pause (15);
}

void XTestInput::releaseButton (int button)
{
    XTestFakeButtonEvent (connection->display, (unsigned int) button, False, CurrentTime);
    sync();
    pause (15);
}

void XTestInput::click (juce::Point<int> position, int button)
{
    moveTo (position);
    pressButton (button);
    releaseButton (button);
}

void XTestInput::doubleClick (juce::Point<int> position)
{
    moveTo (position);

    // Both clicks reach the server at once, so that the time between them that the server
    // stamps on the events stays far inside any double-click interval, however late the
    // receiving message loops read them.
    for (int i = 0; i < 2; ++i)
    {
        XTestFakeButtonEvent (connection->display, 1, True, CurrentTime);
        XTestFakeButtonEvent (connection->display, 1, False, CurrentTime);
    }

    sync();
    pause (150);
}

void XTestInput::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    moveTo (from);
    pressButton (1);

    // Multiplying before dividing keeps rounding errors from adding up and makes the last step
    // land exactly on to. From (0, 0) to (100, 40) in 20 steps, the first move goes to (5, 2).
    // With steps at 0 the button is released where it was pressed.
    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps);

    // A window that follows the pointer (a resize) may still be catching up.
    pause (250);
    releaseButton (1);
    pause (50);
}

void XTestInput::pressKey (const char* keysymName, bool withControl)
{
    auto* display = connection->display;
    // A keysym is turned into the physical key of the current layout, and Shift is not pressed for
    // it, so a name that needs Shift gives the key's unshifted character.
    const auto key = XKeysymToKeycode (display, XStringToKeysym (keysymName));
    const auto control = XKeysymToKeycode (display, XStringToKeysym ("Control_L"));

    if (withControl)
    {
        XTestFakeKeyEvent (display, control, True, CurrentTime);
        sync();
        pause (20);
    }

    XTestFakeKeyEvent (display, key, True, CurrentTime);
    sync();
    pause (20);
    XTestFakeKeyEvent (display, key, False, CurrentTime);
    sync();
    pause (20);

    if (withControl)
    {
        XTestFakeKeyEvent (display, control, False, CurrentTime);
        sync();
    }

    pause (100);
}

std::vector<XTestInput::Window> XTestInput::getDescendants (unsigned long window) const
{
    std::vector<Window> found;
    auto* display = connection->display;

    // A std::function, since the lambda calls itself. Each window is added before its own
    // children, which gives the depth-first order.
    std::function<void (::Window, int)> visit = [&] (::Window parent, int depth) {
        ::Window root = 0, parentOfParent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, children[i], &attributes) == 0)
                continue;

            int x = 0, y = 0;
            ::Window unused = 0;
            // A window's own x and y are relative to its parent, so its origin is translated to
            // the root to get screen coordinates.
            XTranslateCoordinates (display, children[i], attributes.root, 0, 0, &x, &y, &unused);

            found.push_back ({ children[i], { x, y, attributes.width, attributes.height }, attributes.map_state == IsViewable, depth + 1 });
            visit (children[i], depth + 1);
        }

        if (children != nullptr)
            XFree (children);
    };

    visit ((::Window) window, 0);
    return found;
}

std::vector<XTestInput::Window> XTestInput::getMappedTopLevelWindows() const
{
    std::vector<Window> result;
    auto* display = connection->display;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return result;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        // These windows are children of the root, so their x and y are already screen coordinates
        // and need no translation.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            result.push_back ({ children[i], { attributes.x, attributes.y, attributes.width, attributes.height }, true, 1 });
    }

    if (children != nullptr)
        XFree (children);

    return result;
}

juce::Image XTestInput::grabScreen (juce::Rectangle<int> area) const
{
    sync();
    return grabRootWindow (connection->display, area);
}

} // namespace copperhaze::test

#endif
