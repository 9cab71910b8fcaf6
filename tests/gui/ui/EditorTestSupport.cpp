// The X side of the editor tests' support; Xlib's names stay in this file.
#include "tests/gui/ui/EditorTestSupport.h"

#if defined(__linux__)
#include "tests/common/XScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

namespace copperhaze::test
{

#if defined(__linux__)
namespace
{
    /** A connection of its own: the test's requests travel like another client's input. */
    Display* display()
    {
        // Opened on the first call and kept for the rest of the process. A failed open is kept
        // too, so later calls return the same null without trying again.
        static Display* d = XOpenDisplay (nullptr);
        return d;
    }

    ::Window windowOf (void* handle) { return (::Window) (juce::pointer_sized_uint) handle; }

    void fakeKey (unsigned long keysym, bool down)
    {
        // XTest takes keycodes, so the keysym is looked up in the current keyboard mapping.
        // Nothing is flushed here; key() syncs once after the whole sequence.
        const auto code = XKeysymToKeycode (display(), (KeySym) keysym);
        XTestFakeKeyEvent (display(), code, down ? True : False, CurrentTime);
    }
}

namespace xinput
{
    bool available()
    {
        int event = 0, error = 0, major = 0, minor = 0;
        // The null test comes first because the query needs a connection. The four output values
        // are required by the call but not used.
        return display() != nullptr && XTestQueryExtension (display(), &event, &error, &major, &minor);
    }

    void moveTo (juce::Point<int> p)
    {
        // Screen -1 means the screen the pointer is on.
        XTestFakeMotionEvent (display(), -1, p.x, p.y, CurrentTime);
        sync();
    }

    void press (juce::Point<int> p)
    {
        // A button event carries no position, so the pointer has to be there first. Calling
        // release() with another point than press() therefore makes a drag.
        moveTo (p);
        XTestFakeButtonEvent (display(), 1, True, CurrentTime);
        sync();
    }

    void release (juce::Point<int> p)
    {
        moveTo (p);
        XTestFakeButtonEvent (display(), 1, False, CurrentTime);
        sync();
    }

    void click (juce::Point<int> p)
    {
        press (p);
        release (p);
    }

    void key (unsigned long keysym, bool withCtrl, bool withShift)
    {
        // Modifiers go down before the key and come up after it in reverse order. Ctrl+Shift+Up is
        // sent as Ctrl down, Shift down, Up down, Up up, Shift up, Ctrl up. A modifier left down
        // would change all later input.
        if (withCtrl)
            fakeKey (0xffe3, true); // Control_L
        if (withShift)
            fakeKey (0xffe1, true); // Shift_L
        fakeKey (keysym, true);
        fakeKey (keysym, false);
        if (withShift)
            fakeKey (0xffe1, false);
        if (withCtrl)
            fakeKey (0xffe3, false);
        sync();
    }

    void focusWindow (void* nativeWindow)
    {
        // The window must be viewable by now, or the server answers with a BadMatch error.
        XSetInputFocus (display(), windowOf (nativeWindow), RevertToParent, CurrentTime);
        sync();
    }

    void* focusedWindow()
    {
        ::Window focus = 0;
        int revert = 0;
        // X can also report None (0) or PointerRoot (1) here, so a non-null result is not always a
        // window.
        XGetInputFocus (display(), &focus, &revert);
        return (void*) (juce::pointer_sized_uint) focus;
    }

    void reparent (void* nativeWindow, void* newParent, juce::Point<int> position)
    {
        XReparentWindow (display(), windowOf (nativeWindow), windowOf (newParent), position.x, position.y);
        sync();
    }

    void* topLevelWindowAt (juce::Point<int> p)
    {
        auto* d = display();
        const auto root = DefaultRootWindow (d);
        int x = 0, y = 0;
        ::Window child = 0;
        // Translating from root to root leaves the point as it is; the call is made for child, the
        // mapped child of the root containing the point. It is None, returned as null, when there
        // is none.
        XTranslateCoordinates (d, root, root, p.x, p.y, &x, &y, &child);
        return (void*) (juce::pointer_sized_uint) child;
    }

    void sync()
    {
        XSync (display(), False);
    }
}

ForeignHostWindow::ForeignHostWindow (juce::Rectangle<int> bounds)
{
    auto* d = display();

    if (d == nullptr)
        return;

    const auto w = XCreateSimpleWindow (d, DefaultRootWindow (d), bounds.getX(), bounds.getY(), (unsigned) bounds.getWidth(),
                                        (unsigned) bounds.getHeight(), 0, 0, 0x303030);
    XMapRaised (d, w);
    // Requests on different connections have no order between them, so the window must exist on
    // the server before JUCE's connection embeds anything into it.
    XSync (d, False);
    handle = (void*) (juce::pointer_sized_uint) w;
}

ForeignHostWindow::~ForeignHostWindow()
{
    if (handle != nullptr)
    {
        // X destroys subwindows along with their parent, including an editor's native window still
        // embedded here.
        XDestroyWindow (display(), windowOf (handle));
        XSync (display(), False);
    }
}

void ForeignHostWindow::raise()
{
    if (handle != nullptr)
    {
        XRaiseWindow (display(), windowOf (handle));
        XSync (display(), False);
    }
}

juce::Image grabScreen (juce::Rectangle<int> area)
{
    auto* d = display();

    if (d != nullptr && ! area.isEmpty())
        if (auto grabbed = grabRootWindow (d, area); grabbed.isValid())
            return grabbed;

    // Without a grab the result is a black image of at least 1 by 1, so an area of 0 by 50 gives 1
    // by 50.
    return juce::Image (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
}
#else
namespace xinput
{
    // Without X, available() is false and the other calls do nothing.
    bool available() { return false; }
    void moveTo (juce::Point<int>) {}
    void click (juce::Point<int>) {}
    void press (juce::Point<int>) {}
    void release (juce::Point<int>) {}
    void key (unsigned long, bool, bool) {}
    void focusWindow (void*) {}
    void* focusedWindow() { return nullptr; }
    void reparent (void*, void*, juce::Point<int>) {}
    void* topLevelWindowAt (juce::Point<int>) { return nullptr; }
    void sync() {}
}

ForeignHostWindow::ForeignHostWindow (juce::Rectangle<int>) {}
ForeignHostWindow::~ForeignHostWindow() = default;
void ForeignHostWindow::raise() {}

juce::Image grabScreen (juce::Rectangle<int> area)
{
    return juce::Image (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
}
#endif

void saveEditorScreenshot (const juce::Image& image, const juce::String& fileName)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_SCREENSHOT_DIR", {});

    if (folder.isEmpty() || ! image.isValid())
        return;

    juce::File file (juce::File (folder).getChildFile (fileName));
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old picture would stay in front of the
    // new one.
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

} // namespace copperhaze::test
