// The built launcher and installer run as a user runs them, from a folder whose path has blanks:
// the sibling gets every argument byte for byte, its window is found and focused, and a missing
// or broken sibling is explained (on stderr without a display, in an alert with one) with exit
// code 1 on every path.
#include <gtest/gtest.h>

#include "tests/launcher/LauncherRun.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace copperhaze::test;

namespace
{

const std::string launcherProgram = VERKANO_LAUNCHER_PROGRAM;
const std::string installerProgram = VERKANO_INSTALLER_PROGRAM;
const std::string argumentRecorder = VERKANO_ARGUMENT_RECORDER;
const std::string windowFixture = VERKANO_WINDOW_FIXTURE;

// Puts a program in the sibling's place. The mode is set explicitly because copy_file also copies
// the source's permissions; with executable false the content is good and only the execute bit is
// lacking.
void placeSibling (const std::string& from, const std::string& to, bool executable = true)
{
    std::filesystem::copy_file (from, to, std::filesystem::copy_options::overwrite_existing);
    chmod (to.c_str(), executable ? 0755 : 0644);
}

/** The arguments written NUL-separated by the recording script, the path it ran as first. */
std::vector<std::string> splitAtNuls (const std::string& bytes)
{
    std::vector<std::string> parts;
    size_t start = 0;

    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0')
        {
            // Each NUL ends an argument, so empty ones survive: the bytes "a", NUL, NUL give "a"
            // and "". Anything after the last NUL is dropped, as it is not a finished argument.
            parts.push_back (bytes.substr (start, i - start));
            start = i + 1;
        }

    return parts;
}

const std::string launcherReinstall = "\nPlease reinstall the software to correct the problem.\n";

/** The first top-level window of a process, on the test's own display. */
Window windowOfProcess (Display* display, int pid)
{
    // Windows are matched by the process id they publish in this property. Only direct children of
    // the root are searched, so the display must not have a window manager that puts windows into
    // frames of its own.
    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XWindowAttributes attributes {};

        if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success && data != nullptr)
        {
            // Xlib hands out 32-bit properties as an array of long, even where long has 64 bits,
            // hence the cast. Windows that are not viewable are passed over, since a process may
            // own hidden ones with the same id.
            if (items == 1 && (int) *reinterpret_cast<unsigned long*> (data) == pid && XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                found = children[i];
            // The data is freed whether or not it matched, as Xlib allocates it for each
            // successful read.
            XFree (data);
        }
    }

    if (children != nullptr)
        XFree (children);
    return found;
}

std::string windowTitle (Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;

    // The length is counted in units of four bytes, so up to 4096 bytes of the title are read. For
    // text of 8-bit units, items is the number of bytes.
    if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &items,
                            &after, &data) == Success &&
        data != nullptr)
    {
        title.assign (reinterpret_cast<const char*> (data), items);
        XFree (data);
    }

    return title;
}

/** Waits for the alert of a running program, reads its title and closes it with the return key
    typed through the X server, as a person would. */
std::string closeAlertWithReturnKey (int pid)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return "(no display)";

    Window alert = 0;
    // Tries up to 1000 times with 20 ms between, so it gives up after about 20 seconds.
    for (int i = 0; i < 1000 && alert == 0; ++i)
    {
        alert = windowOfProcess (display, pid);
        if (alert == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    // The texts in brackets are returned in place of a title, so a failed comparison in the test
    // says what went wrong.
    std::string title = "(no alert)";

    if (alert != 0)
    {
        // Let JUCE finish showing it (it takes the focus itself), then press return over it.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        title = windowTitle (display, alert);
        // The pointer is put inside the alert and the focus set on it, because the key typed next
        // goes through the server to whichever window has the focus.
        XWarpPointer (display, None, alert, 0, 0, 0, 0, 20, 20);
        XSetInputFocus (display, alert, RevertToParent, CurrentTime);
        const auto keycode = XKeysymToKeycode (display, XK_Return);
        XTestFakeKeyEvent (display, keycode, True, CurrentTime);
        XTestFakeKeyEvent (display, keycode, False, CurrentTime);
        XFlush (display);
    }

    XCloseDisplay (display);
    return title;
}

// One broken installation: prepare gets the path where the sibling belongs and leaves there
// whatever the case calls for, or nothing.
struct ErrorCase
{
    const char* name;
    bool installer;
    std::function<void (const std::string& sibling)> prepare;
    std::string expectedMessage; // on stderr, after "<title>: "
};

std::vector<ErrorCase> errorCases()
{
    const auto notAProgram = [] (const std::string& sibling) {
        // The execute bit is set on purpose, so that it is the content alone that keeps the file
        // from starting.
        std::ofstream (sibling) << "neither a program nor a script\n";
        chmod (sibling.c_str(), 0755);
    };

    // A folder in the sibling's place counts as missing, while a file that is there but can't be
    // started gives the other message. Launcher and installer word both in their own way.
    return {
        { "launcher, sibling missing", false, [] (const std::string&) {},
          "Unable to run software: a file Verkano Launcher.dll not found." + launcherReinstall },
        { "launcher, folder in its place", false, [] (const std::string& s) { std::filesystem::create_directory (s); },
          "Unable to run software: a file Verkano Launcher.dll not found." + launcherReinstall },
        { "launcher, no execute bit", false, [] (const std::string& s) { placeSibling (argumentRecorder, s, false); },
          "Unable to run software: A problem was detected with the application." + launcherReinstall },
        { "launcher, not an executable format", false, notAProgram,
          "Unable to run software: A problem was detected with the application." + launcherReinstall },
        { "installer, sibling missing", true, [] (const std::string&) {},
          "An installation data (Verkano Windows Installer.data) could not be found!\n\n"
          "For the installer to run properly, be sure that you\nfirst extract all files from the install zip-archive.\n" },
        { "installer, not an executable format", true, notAProgram,
          "A problem was detected with the application.\nPlease reinstall the software to correct the problem.\n" },
    };
}
}

//==============================================================================
TEST (LauncherProgram, passesEveryArgumentByteForByte)
{
    LauncherRun run (launcherProgram);
    const auto sibling = run.siblingPath ("dll");
    placeSibling (argumentRecorder, sibling);

    // Blanks, empty strings, quotes, backslashes and bytes that are not UTF-8 would each be
    // changed by a careless join or conversion. The shell characters would be acted on if a shell
    // were involved.
    const std::vector<std::vector<std::string>> cases {
        {},
        { "plain" },
        { "two words", "  leading and trailing  " },
        { "", "empty before", "" },
        { "line\nbreak", "tab\there" },
        { "\"double\"", "'single'", "back\\slash\\" },
        { "$(touch pwned)", "`id`", "a;b|c&d", "*", "$HOME", ">out" },
        { "\xff\xfe not utf-8 \xc3\x28", "\xe2\x82\xac" },
        { "-", "--flag", "-x=1" },
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (i);
        // Each case gets an output file of its own, so a late or missing result can't be mistaken
        // for that of the case before. The name has a blank as well.
        const auto out = run.folder() + "/args " + std::to_string (i);
        const auto result = run.run (cases[i], false, { "COPPERHAZE_ARGS_OUT=" + out });
        // The exit code is 1 here too, where the sibling did start, so success is judged by the
        // empty stderr and the recorded arguments.
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_EQ (result.standardError, "");

        // The sibling runs on its own and may write its record after the launcher has ended, so
        // the file has to be waited for.
        ASSERT_TRUE (waitForFile (out, 30000));
        auto expected = cases[i];
        // The recorder writes the path it was run as before the arguments, so the sibling's path
        // goes in front.
        expected.insert (expected.begin(), sibling);
        EXPECT_EQ (splitAtNuls (readWholeFile (out)), expected);
    }

    // Had a shell run the "touch pwned" argument, the file would be in the run's folder or in the
    // test's working directory, depending on where the shell started.
    EXPECT_FALSE (std::filesystem::exists (run.folder() + "/pwned"));
    EXPECT_FALSE (std::filesystem::exists ("pwned"));
}

TEST (LauncherProgram, findsAndFocusesTheSiblingsWindow)
{
    LauncherRun run (launcherProgram);
    placeSibling (windowFixture, run.siblingPath ("dll"));
    const auto focusRecord = run.folder() + "/focused";

    const auto started = std::chrono::steady_clock::now();
    // Started without waiting, so that the time until the launcher ends can be measured from here.
    const auto pid = run.start ({ "--with blanks" }, true, { "COPPERHAZE_FOCUS_OUT=" + focusRecord });
    ASSERT_GT (pid, 0);
    EXPECT_EQ (LauncherRun::wait (pid, 20000), 1);
    const auto took = std::chrono::steady_clock::now() - started;

    // The mapped window got the focus (the unmapped one before it would end the launcher with
    // an X error), and the launcher stopped looking once it had found it.
    EXPECT_TRUE (waitForFile (focusRecord, 10000));
    EXPECT_EQ (readWholeFile (focusRecord), "focused");
    // The limit is what shows that the search ended on finding the window: a launcher that kept
    // looking would take longer.
    EXPECT_LT (took, std::chrono::milliseconds (4500));
}

TEST (LauncherProgram, explainsABrokenInstallationOnStderrWithoutADisplay)
{
    for (const auto& c : errorCases())
    {
        SCOPED_TRACE (c.name);
        // A new run for each case, so that a folder or file left by one prepare can't affect the
        // next.
        LauncherRun run (c.installer ? installerProgram : launcherProgram);
        c.prepare (run.siblingPath (c.installer ? "data" : "dll"));

        const auto result = run.run ({ "an argument" }, false);
        EXPECT_EQ (result.exitCode, 1);
        const auto title = c.installer ? "Verkano Windows Installer" : "Verkano Launcher";
        // Comparing the whole output also rules out extra lines, for example from a failed attempt
        // to open a display.
        EXPECT_EQ (result.standardError, title + std::string (": ") + c.expectedMessage);
    }
}

TEST (LauncherProgram, explainsABrokenInstallationInAnAlertWithADisplay)
{
    for (const auto& c : errorCases())
    {
        SCOPED_TRACE (c.name);
        LauncherRun run (c.installer ? installerProgram : launcherProgram);
        c.prepare (run.siblingPath (c.installer ? "data" : "dll"));

        const auto pid = run.start ({}, true);
        ASSERT_GT (pid, 0);
        // The alert has to be closed before waiting for the program, which stays open until
        // someone answers it. The title is checked on the way.
        EXPECT_EQ (closeAlertWithReturnKey (pid), c.installer ? "Verkano Windows Installer" : "Verkano Launcher");
        EXPECT_EQ (LauncherRun::wait (pid, 10000), 1);
    }
}

TEST (LauncherProgram, aSecondStartEndsWithTheSameExitCode)
{
    // The first start waits for a window that never comes; a second one meanwhile meets JUCE's
    // single-instance check before anything of its own runs.
    LauncherRun run (launcherProgram);
    placeSibling (argumentRecorder, run.siblingPath ("dll"));
    const auto out = run.folder() + "/first";

    const auto first = run.start ({ "first" }, true, { "COPPERHAZE_ARGS_OUT=" + out });
    ASSERT_GT (first, 0);
    // The record shows that the first launcher has got as far as starting its sibling, so it is
    // surely running when the second one starts.
    ASSERT_TRUE (waitForFile (out, 30000));

    // The second start gets its own output path, so the absence of that file at the end shows that
    // it did not start a sibling.
    const auto second = run.run ({ "second" }, true, { "COPPERHAZE_ARGS_OUT=" + run.folder() + "/second" });
    EXPECT_EQ (second.exitCode, 1);
    // The first launcher must still end by itself with the usual code, undisturbed by the second
    // start.
    EXPECT_EQ (LauncherRun::wait (first, 20000), 1);
    EXPECT_FALSE (std::filesystem::exists (run.folder() + "/second"));
}
