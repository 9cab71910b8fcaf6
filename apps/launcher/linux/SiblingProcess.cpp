// Linux: the sibling starts through posix_spawn with this process's argv passed on as raw
// bytes; its window is looked for and raised over a connection of our own to the X server.
#include "apps/launcher/SiblingProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace juce
{
// The program's own argv, as JUCE's application entry received it.
extern const char* const* juce_argv;
extern int juce_argc;
}

namespace launcher
{

namespace
{
    constexpr juce::uint32 waitMs = 5000;
    constexpr int pollMs = 250;

    /** A window that goes away while it is being looked at raises an error; it is no reason to
        end the program (Xlib's default handler would). */
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    class XConnection
    {
    public:
        XConnection() : display (XOpenDisplay (nullptr))
        {
            if (display != nullptr)
                previousHandler = XSetErrorHandler (ignoreXError);
        }

        ~XConnection()
        {
            if (display == nullptr)
                return;

            XSync (display, False); // errors of our requests arrive while our handler is set
            XSetErrorHandler (previousHandler);
            XCloseDisplay (display);
        }

        Display* const display;

    private:
        XErrorHandler previousHandler = nullptr;

        JUCE_DECLARE_NON_COPYABLE (XConnection)
    };

    /** The 32-bit items of a window property, empty when it is missing or of another type. */
    std::vector<unsigned long> readProperty (Display* display, Window window, Atom property, Atom type)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> items;

        if (XGetWindowProperty (display, window, property, 0, 1 << 16, False, type, &actualType, &format, &count,
                                &remaining, &data) == Success &&
            data != nullptr)
        {
            if (actualType == type && format == 32)
            {
                const auto* values = reinterpret_cast<const unsigned long*> (data); // Xlib's 32-bit items are longs
                items.assign (values, values + count);
            }

            XFree (data);
        }

        return items;
    }

    /** The top-level windows: the window manager's client list, else the root's children. */
    std::vector<Window> topLevelWindows (Display* display)
    {
        const auto root = DefaultRootWindow (display);
        const auto clients = readProperty (display, root, XInternAtom (display, "_NET_CLIENT_LIST", False), XA_WINDOW);

        if (! clients.empty())
            return { clients.begin(), clients.end() };

        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<Window> windows;

        if (XQueryTree (display, root, &rootReturn, &parent, &children, &count) != 0 && children != nullptr)
        {
            windows.assign (children, children + count);
            XFree (children);
        }

        return windows;
    }

    /** The first viewable top-level window of the process: one not yet mapped cannot take the
        focus (BadMatch). */
    Window findProcessWindow (Display* display, pid_t pid)
    {
        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);

        for (auto window : topLevelWindows (display))
        {
            const auto owner = readProperty (display, window, pidAtom, XA_CARDINAL);
            XWindowAttributes attributes {};

            if (owner.size() == 1 && (pid_t) owner[0] == pid && XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
                return window;
        }

        return 0;
    }

    bool windowManagerSupports (Display* display, Atom feature)
    {
        const auto supported = readProperty (display, DefaultRootWindow (display),
                                             XInternAtom (display, "_NET_SUPPORTED", False), XA_ATOM);
        return std::find (supported.begin(), supported.end(), feature) != supported.end();
    }

    /** Asks the window manager to activate the window where it can, else raises and focuses it
        directly (as far as the server lets a client do that). */
    void bringForward (Display* display, Window window)
    {
        const auto activeAtom = XInternAtom (display, "_NET_ACTIVE_WINDOW", False);

        if (windowManagerSupports (display, activeAtom))
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = activeAtom;
            event.xclient.format = 32;
            event.xclient.data.l[0] = 1; // from an application
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        }
        else
        {
            XRaiseWindow (display, window);
            XSetInputFocus (display, window, RevertToParent, CurrentTime);
        }

        XFlush (display);
    }

    void waitForWindowAndRaise (pid_t pid)
    {
        XConnection x;

        if (x.display == nullptr)
            return; // nothing to wait for without a display

        const auto deadline = juce::Time::getMillisecondCounter() + waitMs;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (auto window = findProcessWindow (x.display, pid))
            {
                bringForward (x.display, window);
                return;
            }

            juce::Thread::sleep (pollMs);
        }
    }
}

int launchSiblingProcess (const juce::File& sibling, const juce::String&)
{
    const auto path = sibling.getFullPathName().toStdString();

    std::vector<char*> argv { const_cast<char*> (path.c_str()) };
    for (int i = 1; i < juce::juce_argc; ++i)
        argv.push_back (const_cast<char*> (juce::juce_argv[i]));
    argv.push_back (nullptr);

    pid_t pid = 0;

    // glibc reports a failed exec (no execute bit, not a program) here, not in the child.
    if (const auto error = posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv.data(), environ))
        return error;

    waitForWindowAndRaise (pid);
    return 0;
}

bool canShowMessageBox()
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        XCloseDisplay (display);
        return true;
    }

    return false;
}

void reportWithoutMessageBox (const juce::String& title, const juce::String& message)
{
    const auto text = title + ": " + message.replace ("\r\n", "\n") + "\n";
    std::fputs (text.toRawUTF8(), stderr);
    std::fflush (stderr);
}

void endProcess (int exitCode)
{
    std::fflush (nullptr);
    std::_Exit (exitCode);
}

} // namespace launcher
