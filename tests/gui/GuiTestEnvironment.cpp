// JUCE's message manager for the GUI test program, created on the main thread, plus the little a
// bare X server (Xvfb, no window manager) lacks compared with a desktop session.
#include "tests/common/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <cstdio>

#if defined(__linux__)
#include "tests/common/PrivateXServer.h"
#include <X11/Xlib.h>
#include <cstdlib>
#endif

namespace
{
#if defined(__linux__)
// JUCE only looks these up (it does not create them) and, for WM_STATE and WM_PROTOCOLS,
// uses the result unchecked; a window manager would have created them long before. The
// connection stays open: a server with no clients left resets, and forgets its atoms.
Display* createWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);

    if (display != nullptr)
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE" })
            XInternAtom (display, name, False);

    return display;
}

// JUCE installs a handler like this only in stand-alone applications; without one Xlib
// ends the process on the first asynchronous error. Errors are reported, not hidden.
int reportXError (Display* display, XErrorEvent* event)
{
    char text[128] {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    std::fprintf (stderr, "X error (request %d): %s\n", (int) event->request_code, text);
    return 0;
}
#endif

class GuiTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
#if defined(__linux__)
        XInitThreads();

        // Tests that read the screen or move the keyboard focus would see each other's
        // windows on a shared display when run side by side: each process gets its own.
        // COPPERHAZE_SHARED_DISPLAY=1 keeps DISPLAY as it is (to watch a test run).
        if (std::getenv ("COPPERHAZE_SHARED_DISPLAY") == nullptr)
        {
            std::string error;

            if (! privateServer.start (1280, 1024, error))
            {
                std::fprintf (stderr, "Cannot start a private X server: %s\n", error.c_str());
                std::abort();
            }
        }

        atomKeeper = createWindowManagerAtoms();
        XSetErrorHandler (reportXError);
#endif

        juce::initialiseJuce_GUI();
        juce::MessageManager::getInstance();
    }

    void TearDown() override
    {
        juce::shutdownJuce_GUI();

#if defined(__linux__)
        if (atomKeeper != nullptr)
            XCloseDisplay (atomKeeper);

        privateServer.stop();
#endif
    }

private:
#if defined(__linux__)
    copperhaze::test::PrivateXServer privateServer;
    Display* atomKeeper = nullptr;
#endif
};
}

testing::Environment* copperhaze::test::createEnvironment()
{
    return new GuiTestEnvironment();
}
