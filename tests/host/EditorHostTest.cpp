// The editor through the built VST3 and VST2, opened as a DAW opens it: in a window of the
// host's own, driven by real pointer and keyboard input through the X server, on a display of
// the test's own.
#include <gtest/gtest.h>

#include "tests/host/PluginHost.h"

#if JUCE_LINUX

#include "tests/host/BlockingCallCounter.h"
#include "tests/host/NetworkActivity.h"
#include "tests/common/ImageComparison.h"
#include "tests/common/PrivateXServer.h"
#include "tests/common/SilenceAudioThread.h"
#include "tests/host/XTestInput.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <curl/curl.h>
#include <dlfcn.h>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

using namespace copperhaze::test;

namespace
{
bool isEditorSuite (const char* suiteName)
{
    return juce::String (suiteName).contains ("EditorHost");
}

/** Gives the process a display of its own when it runs editor cases: the input they inject
    must reach their windows alone. Registered before the program's own environment, so
    that DISPLAY is set before anything connects to X. */
class PrivateDisplayEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        auto& unitTest = *testing::UnitTest::GetInstance();
        bool needed = false;

        for (int i = 0; i < unitTest.total_test_suite_count(); ++i)
            if (auto* suite = unitTest.GetTestSuite (i); suite->should_run() && isEditorSuite (suite->name()))
                needed = true;

        if (! needed)
            return;

        std::string error;
        ASSERT_TRUE (server.start (1600, 1200, error)) << error;
    }

    void TearDown() override { server.stop(); }

private:
    PrivateXServer server;
};

[[maybe_unused]] auto* const privateDisplay = testing::AddGlobalTestEnvironment (new PrivateDisplayEnvironment());

//==============================================================================
/** Where the editor puts its parts, worked out here from the layout rules, not read from
    the plug-in. */
namespace layout
{
    constexpr int barHeight = 30;      // toolbar and status bar
    constexpr int titleBarHeight = 20; // of the control-panel frame
    constexpr int shadow = 4;          // right and bottom margin of the frame

    // The panel artwork (2179 x 576) at the Copperhaze panel's scale 0.4.
    const juce::Point<int> panelSize { juce::roundToInt (2179 * 0.4), juce::roundToInt (576 * 0.4) };

    const juce::Point<int> minimumEditorSize { panelSize.x + 120, panelSize.y + 200 };

    juce::Rectangle<int> mainPanel (juce::Point<int> editorSize)
    {
        return { 0, barHeight, editorSize.x, editorSize.y - 2 * barHeight };
    }

    /** The expanded frame for a stored centre position (fractions of the main panel). */
    juce::Rectangle<int> frame (juce::Point<int> editorSize, juce::Point<float> position)
    {
        const auto area = mainPanel (editorSize);
        const int width = panelSize.x + shadow, height = titleBarHeight + panelSize.y + shadow;
        const int x = area.getX() + juce::roundToInt ((float) area.getWidth() * position.x) - width / 2;
        const int y = area.getY() + juce::roundToInt ((float) area.getHeight() * position.y) - height / 2;
        return { juce::jmin (juce::jmax (x, area.getX()), area.getRight() - width),
                 juce::jmin (juce::jmax (y, area.getY()), area.getBottom() - height), width, height };
    }

    /** A point on the frame's title bar, left of its collapse button. */
    juce::Point<int> titleBarPoint (juce::Rectangle<int> frameBounds)
    {
        return frameBounds.getPosition() + juce::Point<int> (frameBounds.getWidth() / 4, titleBarHeight / 2);
    }

    /** The centre of the Drive knob's dial (above its value box), in editor pixels. Its strip
        places it at (0.206569, 0.444478, 0.0619266, 0.413043) of the panel. */
    juce::Point<int> driveKnobCentre (juce::Rectangle<int> frameBounds)
    {
        const double w = panelSize.x, h = panelSize.y;
        const int left = (int) std::floor (w * 0.206569), top = (int) std::floor (h * 0.444478);
        const int right = (int) std::ceil (w * 0.206569 + w * 0.0619266);
        const int bottom = (int) std::ceil (h * 0.444478 + h * 0.413043);
        const int valueBoxHeight = 20;
        const juce::Rectangle<int> dial (left, top, right - left, bottom - top - valueBoxHeight);
        return frameBounds.getPosition() + juce::Point<int> (0, titleBarHeight) + dial.getCentre();
    }

    /** The toolbar's Sync button: a square of the bar's height less 4, left of the Previous
        button (30 wide), which sits 4 pixels left of the 260-pixel preset box centred in the
        bar between margins of 6; half a button's gap between the two. */
    juce::Rectangle<int> syncButton (int editorWidth)
    {
        const int h = barHeight - 4;
        const int workWidth = editorWidth - 12;
        const int comboLeft = (workWidth - 260) / 2 + 6;
        const int previousLeft = comboLeft - 4 - 30;
        return { previousLeft - h / 2 - h, 2, h, h };
    }

    /** The icons' colour when they are enabled (disabled ones are drawn at half its alpha). */
    const juce::Colour iconColour { 0xff708499 };

    /** The frame's title-bar colour: the title-bar colour 0xff17212b made brighter by 0.1. */
    const juce::Colour titleBarColour = juce::Colour (0xff17212b).brighter (0.1f);
}

//==============================================================================
int countThreadsNamed (const juce::String& name)
{
    int count = 0;

    for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                           juce::File::findDirectories))
        if (task.getFile().getChildFile ("comm").loadFileAsString().trim() == name)
            ++count;

    return count;
}

/** CPU time (user and system, in clock ticks) of the threads with that name, from /proc. */
long long threadTicksNamed (const juce::String& name)
{
    long long ticks = 0;

    for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                           juce::File::findDirectories))
    {
        if (task.getFile().getChildFile ("comm").loadFileAsString().trim() != name)
            continue;

        // Fields 14 and 15 of stat; the name in parentheses may hold spaces, so count from its end.
        const auto stat = task.getFile().getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
        if (fields.size() > 13)
            ticks += fields[11].getLargeIntValue() + fields[12].getLargeIntValue();
    }

    return ticks;
}

int countThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

int countOpenFiles()
{
    return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

/** Resident memory in kB. */
juce::int64 residentKilobytes()
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());

    for (auto& line : lines)
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return 0;
}

/** How many pixels of the image are within a small distance of the colour. */
int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (std::abs (c.getRed() - colour.getRed()) <= 3 && std::abs (c.getGreen() - colour.getGreen()) <= 3 && std::abs (c.getBlue() - colour.getBlue()) <= 3)
                ++count;
        }

    return count;
}

/** Has libcurl, through its own calls, try a closed local port. */
bool tryLocalConnectionThroughCurl()
{
    auto* library = dlopen ("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        return false;

    using Init = void* (*) ();
    using SetOption = int (*) (void*, int, ...);
    using Perform = int (*) (void*);
    using Cleanup = void (*) (void*);
    auto init = reinterpret_cast<Init> (dlsym (library, "curl_easy_init"));
    auto setOption = reinterpret_cast<SetOption> (dlsym (library, "curl_easy_setopt"));
    auto perform = reinterpret_cast<Perform> (dlsym (library, "curl_easy_perform"));
    auto cleanup = reinterpret_cast<Cleanup> (dlsym (library, "curl_easy_cleanup"));

    if (init == nullptr || setOption == nullptr || perform == nullptr || cleanup == nullptr)
        return false;

    if (auto* handle = init())
    {
        setOption (handle, CURLOPT_URL, "http://127.0.0.1:9/");
        setOption (handle, CURLOPT_CONNECTTIMEOUT_MS, 500L);
        perform (handle);
        cleanup (handle);
    }

    dlclose (library);
    return true;
}

/** Ends the process with a message when the message thread does not come back from a step
    in time: a hang there cannot be failed from inside, and must not hold the suite until
    ctest's own limit. */
class HangGuard
{
public:
    HangGuard (std::string stepToWatch, std::chrono::seconds limit)
        : step (std::move (stepToWatch)), watcher ([this, limit] { watch (limit); })
    {
    }

    ~HangGuard()
    {
        {
            const std::lock_guard lock (mutex);
            finished = true;
        }

        done.notify_one();
        watcher.join();
    }

private:
    void watch (std::chrono::seconds limit)
    {
        std::unique_lock lock (mutex);

        if (done.wait_for (lock, limit, [this] { return finished; }))
            return;

        std::cerr << "HANG: " << step << " did not return within " << limit.count() << " s" << std::endl;
        std::_Exit (1);
    }

    const std::string step;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watcher;
};

/** Counts the host's gestures and value changes of one parameter. */
struct ParameterWatch : public juce::AudioProcessorParameter::Listener
{
    explicit ParameterWatch (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterWatch() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }

    juce::AudioProcessorParameter& parameter;
    std::atomic<int> changes { 0 }, gestureStarts { 0 }, gestureEnds { 0 };
};


//==============================================================================
class EditorHostTest : public testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << "no X display with XTest";
        plugin = host.loadPrepared (GetParam(), 48000.0, 512);
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        windows.clear();
        plugin.reset();
    }

    /** Opens an instance's editor in a new host window and waits until the plug-in's own
        window is on the screen at the editor's size. */
    EditorWindow& openEditor (juce::AudioPluginInstance& instance, juce::Point<int> position = { 40, 60 })
    {
        windows.push_back (std::make_unique<EditorWindow> (instance, position));
        auto& window = *windows.back();
        EXPECT_NE (window.getEditor(), nullptr);
        EXPECT_TRUE (eventually ([&] { return findPluginWindow (window).id != 0; }, 10000))
            << "no plug-in window of the editor's size on the screen";
        EXPECT_TRUE (eventually ([&] { return showsToolbar (window); }, 10000)) << "the editor draws nothing";
        pumpMessages (200);
        return window;
    }

    EditorWindow& openEditor() { return openEditor (*plugin); }

    /** The editor's first frame is on the screen: the toolbar strip along its top. */
    bool showsToolbar (EditorWindow& window) const
    {
        if (findPluginWindow (window).id == 0)
            return false;

        const auto width = editorSize (window).x;
        const auto strip = input.grabScreen (editorScreenBounds (window).withHeight (layout::barHeight));
        return countPixelsNear (strip, strip.getBounds(), juce::Colour (0xff17212b)) > width * 10;
    }

    void closeEditors()
    {
        windows.clear();
        pumpMessages (100);
    }

    /** The plug-in's X window embedded in the host's window: the outermost mapped
        descendant of the editor's size. It is looked up on the screen rather than taken
        from where the host's editor is, because a host may place it elsewhere in its
        window (JUCE's VST2 hosting on Linux puts it over the window's title bar). */
    XTestInput::Window findPluginWindow (EditorWindow& window) const
    {
        auto* editor = window.getEditor();

        if (editor == nullptr)
            return {};

        for (auto& candidate : input.getDescendants (window.getNativeWindow()))
            if (candidate.mapped && candidate.screenBounds.getWidth() == editor->getWidth() && candidate.screenBounds.getHeight() == editor->getHeight())
                return candidate;

        return {};
    }

    /** An editor pixel on the screen, as the X server shows the plug-in's window. */
    juce::Point<int> toScreen (EditorWindow& window, juce::Point<int> editorPosition) const
    {
        return findPluginWindow (window).screenBounds.getPosition() + editorPosition;
    }

    juce::Rectangle<int> editorScreenBounds (EditorWindow& window) const
    {
        return findPluginWindow (window).screenBounds;
    }

    static juce::Point<int> editorSize (EditorWindow& window)
    {
        return { window.getEditor()->getWidth(), window.getEditor()->getHeight() };
    }

    juce::Image grabEditor (EditorWindow& window) const
    {
        return input.grabScreen (editorScreenBounds (window));
    }

    void saveShot (EditorWindow& window, const juce::String& name) const
    {
        saveScreenshot (grabEditor (window), "hosted-" + name + "-" + toString (GetParam()));
    }

    /** Drags the editor's own resize corner (bottom right) by the given distance, as the
        user does, and waits for the host's window to follow. */
    void dragResizer (EditorWindow& window, juce::Point<int> distance)
    {
        const auto corner = toScreen (window, editorSize (window) - juce::Point<int> (4, 4));
        input.drag (corner, corner + distance, 25);
        pumpMessages (500);
    }

    /** Resizes the editor with its corner to the given size, as a user does: looking at
        the result and correcting it, since an embedded window that moves while it is
        resized may lag behind the pointer. */
    void resizeByCorner (EditorWindow& window, juce::Point<int> size)
    {
        for (int attempt = 0; attempt < 3 && editorSize (window) != size; ++attempt)
            dragResizer (window, size - editorSize (window));
    }

    /** The processor's "otherState" as the host would save it now. */
    std::unique_ptr<juce::XmlElement> sideState (juce::AudioPluginInstance& instance) const
    {
        auto state = getProcessorState (instance, GetParam());

        if (state == nullptr)
            return {};

        auto* side = state->getChildByName ("otherState");
        return side != nullptr ? std::make_unique<juce::XmlElement> (*side) : nullptr;
    }

    juce::Point<float> storedPanelPosition (juce::AudioPluginInstance& instance) const
    {
        auto side = sideState (instance);
        return side != nullptr ? juce::Point<float> ((float) side->getDoubleAttribute ("ctrl.x", -1.0),
                                                     (float) side->getDoubleAttribute ("ctrl.y", -1.0))
                               : juce::Point<float> (-1.0f, -1.0f);
    }

    bool storedCollapsed (juce::AudioPluginInstance& instance) const
    {
        auto side = sideState (instance);
        return side != nullptr && side->getIntAttribute ("ctrl.min") == 1;
    }

    void dumpWindows (EditorWindow& window) const
    {
        std::cout << "editor " << editorSize (window).toString() << "\n";
        for (auto& w : input.getDescendants (window.getNativeWindow()))
            std::cout << std::string ((size_t) w.depth * 2, ' ') << w.screenBounds.toString() << (w.mapped ? " mapped" : "") << "\n";
    }

    PluginHost host;
    XTestInput input;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::vector<std::unique_ptr<EditorWindow>> windows;
};

}

//==============================================================================
TEST_P (EditorHostTest, FirstOpeningShowsA1024By800EditorInTheHostsWindow)
{
    auto& window = openEditor();

    EXPECT_EQ (editorSize (window), juce::Point<int> (1024, 800));

    const auto pluginWindow = findPluginWindow (window);
    ASSERT_NE (pluginWindow.id, 0u);
    EXPECT_EQ (pluginWindow.screenBounds.getWidth(), 1024);
    EXPECT_EQ (pluginWindow.screenBounds.getHeight(), 800);

    // The size of a first opening is the default, not one the user chose: nothing is stored.
    auto side = sideState (*plugin);
    ASSERT_NE (side, nullptr);
    EXPECT_EQ (side->getIntAttribute ("wnd.x"), -1);
    EXPECT_EQ (side->getIntAttribute ("wnd.y"), -1);

    // What the user sees: the editor draws itself (the toolbar strip at the top).
    EXPECT_TRUE (showsToolbar (window)) << "no toolbar strip on the screen";
    saveShot (window, "first-open");
}

TEST_P (EditorHostTest, ResizingBelowTheLimitsIsHeldToThem)
{
    auto& window = openEditor();

    // The user drags the editor's corner far up and left.
    dragResizer (window, { -900, -700 });
    const auto smallest = editorSize (window);

    // The limits follow the control panel's size.
    EXPECT_EQ (smallest, layout::minimumEditorSize);
    EXPECT_EQ (findPluginWindow (window).screenBounds.getWidth(), smallest.x);

    // The host resizes its window below the limits. VST3 asks the plug-in first
    // (checkSizeConstraint), and the editor's constrainer holds the limits. VST2 has no such
    // question: the plug-in's wrapper holds its window to the limits and tells the host the
    // size it got. Either way the plug-in's window and the host's editor stay the same size.
    window.getEditor()->setSize (300, 200);
    pumpMessages (500);
    EXPECT_EQ (editorSize (window), smallest);
    EXPECT_NE (findPluginWindow (window).id, 0u) << "the plug-in's window no longer matches the host's editor";
}

TEST_P (EditorHostTest, SizeAndPanelPositionSurviveReopeningAndANewInstance)
{
    {
        auto& window = openEditor();
        resizeByCorner (window, { 1200, 900 });
        ASSERT_EQ (editorSize (window), juce::Point<int> (1200, 900));
    }

    const auto side = sideState (*plugin);
    ASSERT_NE (side, nullptr);
    EXPECT_EQ (side->getIntAttribute ("wnd.x"), 1200);
    EXPECT_EQ (side->getIntAttribute ("wnd.y"), 900);

    auto frameAfterMove = layout::frame ({ 1200, 900 }, { 0.5f, 0.0f });
    {
        auto& window = *windows.back();

        {
            // The user drags the frame by its title bar, down and to the left.
            const auto start = layout::titleBarPoint (frameAfterMove);
            input.drag (toScreen (window, start), toScreen (window, start + juce::Point<int> (-100, 250)));
            pumpMessages (300);
            frameAfterMove = frameAfterMove + juce::Point<int> (-100, 250);

            const auto stored = storedPanelPosition (*plugin);
            const auto area = layout::mainPanel ({ 1200, 900 });
            EXPECT_NEAR (stored.x, (float) (frameAfterMove.getCentreX() - area.getX()) / (float) area.getWidth(), 2.0f / 1200.0f);
            EXPECT_NEAR (stored.y, (float) (frameAfterMove.getCentreY() - area.getY()) / (float) area.getHeight(), 2.0f / 840.0f);
        }
    }

    const auto checkReopened = [&] (juce::AudioPluginInstance& instance, const char* what) {
        SCOPED_TRACE (what);
        auto& window = openEditor (instance);
        EXPECT_EQ (editorSize (window), juce::Point<int> (1200, 900));
        EXPECT_EQ (findPluginWindow (window).screenBounds.getWidth(), 1200);

        // The frame is where the user left it: its title bar is there, and a double click on
        // it collapses the frame.
        const auto image = grabEditor (window);
        const auto titleBar = frameAfterMove.withHeight (layout::titleBarHeight).withTrimmedRight (layout::shadow);
        EXPECT_GT (countPixelsNear (image, titleBar, layout::titleBarColour), titleBar.getWidth() * 8);
        input.doubleClick (toScreen (window, layout::titleBarPoint (frameAfterMove)));
        EXPECT_TRUE (eventually ([&] { return storedCollapsed (instance); }, 3000));

        // The collapsed tile keeps the frame's top-right corner; a double click on it expands.
        const juce::Point<int> tile (frameAfterMove.getRight() - layout::shadow - 20,
                                     frameAfterMove.getY() + layout::titleBarHeight + 30);
        input.doubleClick (toScreen (window, tile));
        EXPECT_TRUE (eventually ([&] { return ! storedCollapsed (instance); }, 3000));
    };

    closeEditors();
    checkReopened (*plugin, "the same instance, reopened");

    // The host saves its project and loads it into a new instance.
    closeEditors();
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    auto second = host.loadPrepared (GetParam(), 48000.0, 512);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    pumpMessages (100);
    checkReopened (*second, "a new instance with the saved state");
    closeEditors();
}

TEST_P (EditorHostTest, DraggingAKnobMovesItsParameterAsOneHostGesture)
{
    auto& window = openEditor();

    auto* drive = findParameter (*plugin, "Drive");
    ASSERT_NE (drive, nullptr);
    const auto before = drive->getValue();
    ParameterWatch watch (*drive);

    // Up by 100 pixels: a rotary knob sweeps its range over 250 pixels of travel.
    const auto knob = toScreen (window, layout::driveKnobCentre (layout::frame (editorSize (window), { 0.5f, 0.0f })));
    input.drag (knob, knob - juce::Point<int> (0, 100));

    EXPECT_TRUE (eventually ([&] { return watch.gestureEnds.load() > 0; }, 3000));
    EXPECT_NEAR (drive->getValue(), before + 0.4f, 0.02f);
    EXPECT_GT (watch.changes.load(), 1);
    EXPECT_EQ (watch.gestureStarts.load(), 1);
    EXPECT_EQ (watch.gestureEnds.load(), 1);
}

TEST_P (EditorHostTest, HostBypassLocksTheKnobs)
{
    auto& window = openEditor();

    auto* drive = findParameter (*plugin, "Drive");
    ASSERT_NE (drive, nullptr);
    const auto knob = toScreen (window, layout::driveKnobCentre (layout::frame (editorSize (window), { 0.5f, 0.0f })));

    setParameter (*plugin, "Bypass", 1.0f);
    pumpMessages (300);
    const auto before = drive->getValue();
    input.drag (knob, knob - juce::Point<int> (0, 100));
    pumpMessages (200);
    EXPECT_FLOAT_EQ (drive->getValue(), before) << "a knob moved while bypassed";

    setParameter (*plugin, "Bypass", 0.0f);
    pumpMessages (300);
    input.drag (knob, knob - juce::Point<int> (0, 100));
    EXPECT_TRUE (eventually ([&] { return drive->getValue() > before + 0.3f; }, 3000))
        << "the knob stays locked after bypass is off";
}

/** Drive as the processor holds it: its value in the chunk's parameter tree (0 to 100) and in
    the active A/B slot (normalised), which only the plug-in's message thread writes. */
struct StoredDrive
{
    double plain = -1.0, inSlot = -1.0;
};

StoredDrive readStoredDrive (juce::AudioPluginInstance& plugin, PluginFormat format)
{
    StoredDrive stored;

    if (auto state = getProcessorState (plugin, format))
    {
        if (auto* drive = state->getChildElement (0)->getChildByAttribute ("id", "drive"))
            stored.plain = drive->getStringAttribute ("value").getDoubleValue();

        if (auto* slotA = state->getChildElement (2))
            stored.inSlot = slotA->getStringAttribute ("drive").getDoubleValue();
    }

    return stored;
}

TEST_P (EditorHostTest, HostValuesThatAreNoNumberLeaveTheParameterWhereItIs)
{
    openEditor();

    auto* drive = findParameter (*plugin, "Drive");
    ASSERT_NE (drive, nullptr);

    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    // Normalised values a host may send, and Drive's value (0 to 100) each must leave; the
    // value before each is 30.
    const std::pair<float, double> cases[] = {
        { nan, 30.0 },
        { -nan, 30.0 },
        { inf, 100.0 },
        { -inf, 0.0 },
        { 0.5f, 50.0 },
        { -0.05f, 0.0 },
        { 5.0f, 100.0 },
    };

    // Without audio, a VST3 host's values reach the processor through the edit controller;
    // while audio runs, through the processing call.
    for (bool withAudio : { false, true })
    {
        std::unique_ptr<SilenceAudioThread> audio;

        if (withAudio)
            audio = std::make_unique<SilenceAudioThread> (*plugin);

        for (bool notifying : { false, true })
        {
            for (const auto& [value, expected] : cases)
            {
                SCOPED_TRACE (juce::String ("value ") + juce::String (value) + (withAudio ? ", audio on" : ", no audio") + (notifying ? ", setValueNotifyingHost" : ", setValue"));

                setParameter (*plugin, "Drive", 0.3f);
                ASSERT_TRUE (eventually ([&] { return std::abs (readStoredDrive (*plugin, GetParam()).inSlot - 0.3) < 1.0e-6; }, 5000));

                // setValue is what reaches the plug-in's setParameter (VST2) and setParamNormalized
                // and processing (VST3) unchanged; the host's own setValueNotifyingHost is JUCE's.
                if (notifying)
                    drive->setValueNotifyingHost (value);
                else
                    drive->setValue (value);

                pumpMessages (200);
                EXPECT_TRUE (eventually ([&] { return readStoredDrive (*plugin, GetParam()).plain == expected; }, 5000))
                    << readStoredDrive (*plugin, GetParam()).plain;
                const auto stored = readStoredDrive (*plugin, GetParam());
                EXPECT_EQ (stored.plain, expected);
                EXPECT_TRUE (std::isfinite (stored.inSlot));

                // The plug-in's message thread still turns: it writes the next value into the slot.
                setParameter (*plugin, "Drive", 0.7f);
                EXPECT_TRUE (eventually ([&] { return std::abs (readStoredDrive (*plugin, GetParam()).inSlot - 0.7) < 1.0e-6; }, 5000))
                    << readStoredDrive (*plugin, GetParam()).inSlot;
            }
        }
    }
}

TEST_P (EditorHostTest, SyncIsOfferedOnlyOnceTheTwoStatesDiffer)
{
    // A VST2 host asks for the editor's size before opening it, and JUCE's wrapper builds an
    // editor for that and closes it again: the closing editor stores the state into slot A.
    auto syncPixels = [this] (EditorWindow& window) {
        const auto area = layout::syncButton (editorSize (window).x);
        const auto strip = input.grabScreen (editorScreenBounds (window).withHeight (layout::barHeight));
        return countPixelsNear (strip, area, layout::iconColour);
    };

    auto* window = &openEditor();
    EXPECT_EQ (syncPixels (*window), 0) << "Sync offered on a new instance";

    // Closing and opening again changes no value either.
    closeEditors();
    window = &openEditor();
    EXPECT_EQ (syncPixels (*window), 0) << "Sync offered after the editor was reopened";

    // An edit changes slot A alone.
    const auto knob = toScreen (*window, layout::driveKnobCentre (layout::frame (editorSize (*window), { 0.5f, 0.0f })));
    input.drag (knob, knob - juce::Point<int> (0, 100));
    EXPECT_TRUE (eventually ([&] { return syncPixels (*window) > 20; }, 5000)) << "Sync not offered after an edit";
}

TEST_P (EditorHostTest, DoubleClickOnTheFramesTitleBarCollapsesAndExpands)
{
    auto& window = openEditor();

    const auto frame = layout::frame (editorSize (window), { 0.5f, 0.0f });
    const auto knobArea = juce::Rectangle<int> (0, 0, 30, 30).withCentre (layout::driveKnobCentre (frame));
    const auto expanded = grabEditor (window).getClippedImage (knobArea).createCopy();
    ASSERT_FALSE (storedCollapsed (*plugin));

    input.doubleClick (toScreen (window, layout::titleBarPoint (frame)));
    EXPECT_TRUE (eventually ([&] { return storedCollapsed (*plugin); }, 3000));
    pumpMessages (300);
    saveShot (window, "collapsed");

    // Collapsed, the frame keeps its top and right edge: the knobs on its left are gone from
    // the screen.
    const auto collapsed = grabEditor (window).getClippedImage (knobArea).createCopy();
    int changed = 0;

    for (int y = 0; y < knobArea.getHeight(); ++y)
        for (int x = 0; x < knobArea.getWidth(); ++x)
            if (expanded.getPixelAt (x, y) != collapsed.getPixelAt (x, y))
                ++changed;

    EXPECT_GT (changed, knobArea.getWidth() * knobArea.getHeight() / 2) << "the panel still shows where it was";

    // A double click on the collapsed tile (its body, right under the title bar) expands it.
    const juce::Point<int> tile (frame.getRight() - layout::shadow - 20, frame.getY() + layout::titleBarHeight + 30);
    input.doubleClick (toScreen (window, tile));
    EXPECT_TRUE (eventually ([&] { return ! storedCollapsed (*plugin); }, 3000));
}

TEST_P (EditorHostTest, CtrlUpCollapsesAndCtrlDownExpandsInTheEmbeddedWindow)
{
    auto& window = openEditor();

    // The user clicks into the editor (on the spectrum, away from the frame), then types.
    input.click (toScreen (window, { editorSize (window).x - 40, editorSize (window).y - 60 }));
    pumpMessages (200);

    input.pressKey ("Up", true);
    EXPECT_TRUE (eventually ([&] { return storedCollapsed (*plugin); }, 3000))
        << "Ctrl+Up did not collapse the frame: the key did not reach the editor";

    input.pressKey ("Down", true);
    EXPECT_TRUE (eventually ([&] { return ! storedCollapsed (*plugin); }, 3000))
        << "Ctrl+Down did not expand the frame";

    // Up without Ctrl is not the editor's.
    input.pressKey ("Up", false);
    pumpMessages (300);
    EXPECT_FALSE (storedCollapsed (*plugin));
}

TEST_P (EditorHostTest, TwoInstancesOpenAndCloseTheirEditorsManyTimes)
{
    auto second = host.loadPrepared (GetParam(), 48000.0, 512);
    ASSERT_NE (second, nullptr);

    const auto topLevelWindows = input.getMappedTopLevelWindows().size();
    int threads = 0, files = 0;
    juce::int64 memory = 0;
    constexpr int rounds = 20, settled = 3;

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE (round);
        auto& first = openEditor (*plugin, { 40, 60 });
        auto& other = openEditor (*second, { 400, 300 });
        EXPECT_EQ (editorSize (first), juce::Point<int> (1024, 800));
        EXPECT_EQ (editorSize (other), juce::Point<int> (1024, 800));
        // A new thread names itself once it runs.
        EXPECT_TRUE (eventually ([] { return countThreadsNamed ("Oscilloscope") == 4; }, 3000))
            << countThreadsNamed ("Oscilloscope") << " analyser threads for two open editors";
        closeEditors();

        EXPECT_TRUE (eventually ([] { return countThreadsNamed ("Oscilloscope") == 0; }, 3000));

        if (round == settled)
        {
            threads = countThreads();
            files = countOpenFiles();
            memory = residentKilobytes();
        }
    }

    EXPECT_EQ (input.getMappedTopLevelWindows().size(), topLevelWindows) << "a window stayed on the screen";
    EXPECT_LE (countThreads(), threads) << "threads left behind by closed editors";
    EXPECT_LE (countOpenFiles(), files) << "files or sockets left open by closed editors";
    // Room for allocator and driver caches, far below what 32 editors would leave behind.
    EXPECT_LT (residentKilobytes() - memory, 40 * 1024) << "memory grows with every opening";
}

// As a DAW has it: two instances playing, each editor in a host window of its own, both drawing
// what the audio brings; then one editor closes while the other keeps drawing. Both orders,
// since the editor opened last is the one whose OpenGL context comes last on the render thread.
TEST_P (EditorHostTest, TwoEditorsWithAudioCloseInEitherOrder)
{
    auto second = host.loadPrepared (GetParam(), 48000.0, 512);
    ASSERT_NE (second, nullptr);

    HostAudioThread firstAudio (*plugin, 0.5f), secondAudio (*second, 0.5f);
    constexpr int rounds = 6;

    for (int round = 0; round < rounds; ++round)
    {
        const bool lastOpenedFirst = round % 2 == 0;
        const std::string order = lastOpenedFirst ? "the editor opened last closes first" : "the editor opened first closes first";
        SCOPED_TRACE (order + ", round " + std::to_string (round / 2 + 1));

        openEditor (*plugin, { 40, 60 });
        openEditor (*second, { 400, 300 });
        pumpMessages (500);

        for (const char* which : { "the first editor to close", "the second editor to close" })
        {
            const auto blocks = firstAudio.getBlocks() + secondAudio.getBlocks();

            {
                const HangGuard guard (std::string ("closing ") + which + " (" + toString (GetParam()) + ")", std::chrono::seconds (30));
                windows.erase (lastOpenedFirst ? windows.end() - 1 : windows.begin());
            }

            pumpMessages (300);

            // The one left open goes on drawing what the audio brings (its spectrum moves), and
            // the audio was never held up.
            for (auto& window : windows)
            {
                const auto before = grabEditor (*window);
                EXPECT_TRUE (eventually ([&] { return ! samePixels (grabEditor (*window), before); }, 3000))
                    << "the editor left open stopped drawing";
            }

            EXPECT_TRUE (eventually ([&] { return firstAudio.getBlocks() + secondAudio.getBlocks() > blocks + 20; }, 3000));
        }
    }
}

TEST_P (EditorHostTest, ClosingTheEditorWhileAudioRunsOnAnotherThread)
{
    SilenceAudioThread audio (*plugin);

    for (int round = 0; round < 3; ++round)
    {
        openEditor();
        pumpMessages (300);
        const auto blocksBeforeClosing = audio.getBlocks();
        closeEditors();

        // The audio thread goes on through the closing: it is never held up by it.
        EXPECT_TRUE (eventually ([&] { return audio.getBlocks() > blocksBeforeClosing + 20; }, 3000));
    }

    audio.stop();
    EXPECT_EQ (countThreadsNamed ("Oscilloscope"), 0);
}

TEST_P (EditorHostTest, AnalyserThreadsEndWithTheEditorWhenNoAudioIsPrepared)
{
    plugin.reset();
    juce::String error;
    auto unprepared = host.load (GetParam(), 48000.0, 512, error);
    ASSERT_NE (unprepared, nullptr) << error;
    pumpMessages (200);
    EXPECT_EQ (countThreadsNamed ("Oscilloscope"), 0) << "analysers run before anything asked for them";

    openEditor (*unprepared);
    EXPECT_TRUE (eventually ([] { return countThreadsNamed ("Oscilloscope") == 2; }, 3000))
        << countThreadsNamed ("Oscilloscope") << " analyser threads for one open editor";

    closeEditors();
    EXPECT_TRUE (eventually ([] { return countThreadsNamed ("Oscilloscope") == 0; }, 3000))
        << countThreadsNamed ("Oscilloscope") << " analyser threads outlive the editor";
}

TEST_P (EditorHostTest, OpeningTheEditorStoresNoPromotionTimeAndUsesNoNetwork)
{
    const auto callsBefore = NetworkActivity::getCount();

    openEditor();
    pumpMessages (2000);
    closeEditors();

    // The configuration is written when the processor goes.
    plugin.reset();
    pumpMessages (100);

    EXPECT_EQ (NetworkActivity::getCount(), callsBefore) << NetworkActivity::getCalls().joinIntoString ("\n");

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    int configurations = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*.cfg", juce::File::findFiles))
    {
        ++configurations;
        auto xml = juce::XmlDocument::parse (entry.getFile());
        ASSERT_NE (xml, nullptr) << entry.getFile().getFullPathName();

        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            EXPECT_NE (value->getStringAttribute ("name"), "pb") << entry.getFile().getFullPathName();
    }

    // The configuration file is saved only when a value changed: with nothing stored there is
    // no file at all, which is as good.
    EXPECT_LE (configurations, 1);

    // The watch sees what a shared library does, as it would see the plug-in's calls: libcurl
    // (which the plug-ins' JUCE links) trying a local port.
    const auto callsBeforeControl = NetworkActivity::getCount();
    ASSERT_TRUE (tryLocalConnectionThroughCurl());
    EXPECT_GT (NetworkActivity::getCount(), callsBeforeControl);
}

//==============================================================================
/** A host's audio thread for the real-time cases: numBlocks blocks of noise, one about every
    millisecond, each counted for blocking calls made through the plug-in's library. Every
    third block also carries a parameter change made inside the counted call, as a host's
    automation does on its audio thread (VST2: setParameter during processing; VST3: the change
    travels in the block's process data). */
class CountingAudioThread
{
public:
    CountingAudioThread (juce::AudioPluginInstance& p, std::string library, int blocksToRun)
        : plugin (p), libraryName (std::move (library)), numBlocks (blocksToRun), thread ([this] { run(); })
    {
    }

    ~CountingAudioThread() { stop(); }

    int getBlocks() const { return blocks.load(); }

    /** Blocks counted from now on go to the editor's counts (while one is open) or not. */
    void setEditorOpen (bool open) { editorOpen = open; }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    /** The counts of the blocks without an editor, and of those while one was open. */
    std::pair<blocking::Counts, blocking::Counts> getCounts()
    {
        if (thread.joinable())
            thread.join();

        return { counts, editorCounts };
    }

private:
    void run()
    {
        const auto noise = makeNoise (blockSize, 0.5f, 23);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        static const char* const names[] = { "Drive", "Warmth", "ExtraHeat", "Level", "Input", "Output" };

        for (int i = 0; i < numBlocks && running; ++i)
        {
            buffer.makeCopyOf (noise, true);
            auto* changed = i % 3 == 0 ? findParameter (plugin, names[(i / 3) % 6]) : nullptr;

            blocking::beginCounting (libraryName.c_str());

            if (changed != nullptr)
                changed->setValue ((float) ((i * 37) % 101) / 100.0f);

            plugin.processBlock (buffer, midi);
            (editorOpen ? editorCounts : counts).add (blocking::endCounting());
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    juce::AudioPluginInstance& plugin;
    const std::string libraryName;
    const int numBlocks;
    blocking::Counts counts, editorCounts;
    std::atomic<int> blocks { 0 };
    std::atomic<bool> running { true }, editorOpen { false };
    std::thread thread;
};

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

TEST_P (EditorHostTest, AudioThreadNeverLocksWaitsOrEntersTheKernel)
{
    if (! blocking::isCountingAvailable())
        GTEST_SKIP() << "blocking calls cannot be counted here (glibc needed)";

    // 1,000 blocks with changes inside them (the audio thread) and between them (the host's
    // message thread), while an editor opens, shows the analysers' curves and closes.
    constexpr int numBlocks = 1000;
    CountingAudioThread audio (*plugin, PluginHost::getBuiltBinary (GetParam()).getFileName().toStdString(), numBlocks);
    static const char* const names[] = { "Drive", "Warmth", "ExtraHeat", "Level", "Input", "Output", "Bypass" };
    bool opened = false, closed = false;

    for (int step = 0; audio.getBlocks() < numBlocks; ++step)
    {
        const auto* name = names[step % 7];
        setParameter (*plugin, name, juce::String (name) == "Bypass" ? (float) ((step / 7) % 2) : (float) ((step * 53) % 101) / 100.0f);
        pumpMessages (5);

        if (! opened && audio.getBlocks() >= 150)
        {
            audio.setEditorOpen (true);
            openEditor();
            opened = true;
        }

        if (opened && ! closed && audio.getBlocks() >= 700)
        {
            closeEditors();
            pumpMessages (50);
            audio.setEditorOpen (false);
            closed = true;
        }
    }

    const auto [counts, editorCounts] = audio.getCounts();
    std::cout << toString (GetParam()) << ": on the audio thread, blocks without an editor: " << counts.describe()
              << "; blocks while an editor was open: " << editorCounts.describe() << std::endl;

    EXPECT_TRUE (opened && closed) << "the editor must open and close while the blocks run";
    EXPECT_EQ (counts.total(), 0u) << counts.describe();
    // The editor's controls follow the changes made inside the blocks: each is only stored and
    // flagged there, and taken up on the message thread.
    EXPECT_EQ (editorCounts.total(), 0u) << editorCounts.describe();
    // Voluntary context switches are printed, not asserted: a page of the library's code or
    // data read in from disk under load also waits in the kernel, with no call of ours behind it.
}

TEST_P (EditorHostTest, AnalysersRestWithoutAnEditorAndShowACurveOnceOneOpens)
{
    // Audio flows and no editor is open: the analysis threads exist (they were created with
    // prepareToPlay) but use no CPU at all.
    CountingAudioThread audio (*plugin, "no library", 1 << 30);
    ASSERT_TRUE (eventually ([&] { return audio.getBlocks() > 50; }, 5000));
    EXPECT_EQ (countThreadsNamed ("Oscilloscope"), 2);

    const auto ticksBefore = threadTicksNamed ("Oscilloscope");
    pumpMessages (2000);
    EXPECT_EQ (threadTicksNamed ("Oscilloscope"), ticksBefore) << "the analysers work with no display reading";

    // An editor opens: the analysers wake and the display's curve follows the audio.
    auto& window = openEditor();
    EXPECT_TRUE (eventually ([&] { return threadTicksNamed ("Oscilloscope") > ticksBefore; }, 5000))
        << "the analysers stay asleep under an open editor";

    const auto plot = editorScreenBounds (window).reduced (editorSize (window).x / 4, editorSize (window).y / 4);
    const auto before = input.grabScreen (plot);
    EXPECT_TRUE (eventually ([&] { return ! sameImages (before, input.grabScreen (plot)); }, 5000))
        << "the spectrum display shows no curve";

    audio.stop();
    closeEditors();
}

/** A host's audio thread that sets Drive before each block, as a host's automation does on
    that thread (VST2: setParameter there; VST3: the change travels in the block's process
    data): to the value asked for, or, while sweeping, to a new value every block. */
class AutomatingAudioThread
{
public:
    explicit AutomatingAudioThread (juce::AudioPluginInstance& p)
        : plugin (p), drive (findParameter (p, "Drive")), thread ([this] { run(); })
    {
    }

    ~AutomatingAudioThread()
    {
        running = false;
        thread.join();
    }

    void setDrive (float normalisedValue)
    {
        sweeping = false;
        target = normalisedValue;
    }

    void sweep() { sweeping = true; }

    int getBlocks() const { return blocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; running; ++i)
        {
            if (drive != nullptr)
                drive->setValue (sweeping ? (float) (i % 97) / 96.0f : target.load());

            buffer.clear();
            plugin.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioPluginInstance& plugin;
    juce::AudioProcessorParameter* drive;
    std::atomic<float> target { 0.0f };
    std::atomic<bool> running { true }, sweeping { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

TEST_P (EditorHostTest, KnobsFollowChangesMadeOnTheAudioThread)
{
    auto& window = openEditor();
    AutomatingAudioThread audio (*plugin);
    const auto centre = toScreen (window, layout::driveKnobCentre (layout::frame (editorSize (window), { 0.5f, 0.0f })));
    const auto knob = juce::Rectangle<int> (60, 60).withCentre (centre);

    // The knob settles at 0, then follows to 1 and back, each change made only on the audio
    // thread while the editor is open.
    auto settled = [&] (float value) {
        audio.setDrive (value);
        const auto blocks = audio.getBlocks();
        EXPECT_TRUE (eventually ([&] { return audio.getBlocks() > blocks + 20; }, 5000));
        pumpMessages (300);
        return input.grabScreen (knob);
    };

    const auto atZero = settled (0.0f);
    audio.setDrive (1.0f);
    EXPECT_TRUE (eventually ([&] { return ! sameImages (atZero, input.grabScreen (knob)); }, 5000))
        << "the knob stays where it was when the audio thread moved its parameter";
    audio.setDrive (0.0f);
    EXPECT_TRUE (eventually ([&] { return sameImages (atZero, input.grabScreen (knob)); }, 5000))
        << "the knob does not come back when the audio thread moves its parameter back";
}

TEST_P (EditorHostTest, ThePluginsMessageThreadKeepsItsTimersAndPostedMessagesPrompt)
{
    // No editor: the plug-in's own message thread (JUCE's, beside the host's threads) sleeps
    // until there is work. Changes made on the host's threads reach the active A/B slot only
    // there: the processor's 20 ms timer (whose ticks the timer thread posts to that thread)
    // takes them up. A thread that missed its wake-ups would show a handful of ticks, or none.
    std::vector<double> latencies;

    for (int i = 0; i < 20; ++i)
    {
        const auto value = i % 2 == 0 ? 0.25 : 0.75;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        setParameter (*plugin, "Drive", (float) value);
        ASSERT_TRUE (eventually ([&] { return std::abs (readStoredDrive (*plugin, GetParam()).inSlot - value) < 1.0e-6; }, 5000))
            << "a change never reached the slot";
        latencies.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        pumpMessages (i % 7 * 3);
    }

    // From the host's change to the slot: the host's own dispatch (VST3: its edit-controller
    // timer, 60 Hz), one timer period and the posted tick. The median holds under load.
    std::nth_element (latencies.begin(), latencies.begin() + 10, latencies.end());
    EXPECT_LT (latencies[10], 75.0) << "median milliseconds from a change to the slot";
    std::cout << toString (GetParam()) << ": median " << latencies[10] << " ms from a change to the slot";

    // The audio thread changes Drive in every block: over 2 s the timer writes a new value at
    // each of its 100 ticks.
    AutomatingAudioThread audio (*plugin);
    audio.sweep();
    ASSERT_TRUE (eventually ([&] { return audio.getBlocks() > 10; }, 5000));

    int ticksSeen = 0;
    double last = readStoredDrive (*plugin, GetParam()).inSlot;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 2000.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        const auto inSlot = readStoredDrive (*plugin, GetParam()).inSlot;
        ticksSeen += inSlot != last ? 1 : 0;
        last = inSlot;
        pumpMessages (2);
    }

    std::cout << ", " << ticksSeen << " timer ticks seen in 2 s" << std::endl;
    EXPECT_GE (ticksSeen, 40) << "of the timer's 100 ticks in 2 s";
}

INSTANTIATE_TEST_SUITE_P (BothFormats, EditorHostTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          formatTestName);

#endif
