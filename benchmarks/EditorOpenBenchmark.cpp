// Opens the built VST3's editor as a host does, on an Xvfb display of its own with Mesa's
// software OpenGL, while silence runs through the plug-in on an audio thread and no mouse moves:
// - EditorFirstOpen and EditorOpen: from the host asking for the editor to the first frame the
//   plug-in draws on the screen (read back from the X server), the first opening in the process
//   and the later ones (open_ms); window_ms is the part until the host has the editor in its
//   shown window;
// - AudioOnlyIdleCpu and EditorIdleCpu: the process's CPU time (getrusage) over 10 s as a share
//   of one core (cpu_percent), before any editor opened and with the editor open and idle, and
//   the threads that took most of it.
// - EditorOpenWith1000Presets and EditorIdleCpuWith1000Presets: the same with 1,000 preset files
//   in nested folders of the user's preset folder, written before these two run.
// The process runs in a fresh HOME of its own (removed at the end), so that no preset or setting
// of the machine's user takes part.
// Targets: opening within 300 ms, idle within 5 % of one core.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/common/PrivateXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace juce
{
// JUCE's own: one pass of its Linux event loop, which sleeps until an event arrives when asked
// not to return without one.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> plugin;

/** Silence through the plug-in at the pace of real time, as a host's audio thread. */
class AudioThread
{
public:
    AudioThread() : thread ([this] { run(); }) {}
    ~AudioThread()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        juce::Thread::setCurrentThreadName ("Host audio");
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::microseconds ((long long) (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();

        while (running)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    std::atomic<bool> running { true };
    std::thread thread;
};

/** The host's window around the editor. */
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow()
        : juce::DocumentWindow ("Copperhaze", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        setContentOwned (plugin->createEditorIfNeeded(), true);
        setTopLeftPosition (20, 20);
        setVisible (true);
    }

    ~HostWindow() override { clearContentComponent(); }
    void closeButtonPressed() override {}
};

/** Reads the screen back from the X server on a connection of its own. */
class ScreenReader
{
public:
    ScreenReader() : display (XOpenDisplay (nullptr)) {}
    ~ScreenReader()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** The share of a grid of points in the area that is not black: before the plug-in's
        first frame the host's area is black. */
    double drawnShare (juce::Rectangle<int> area)
    {
        auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                 (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

        if (image == nullptr)
            return 0.0;

        int drawn = 0, total = 0;

        for (int y = 4; y < area.getHeight(); y += 16)
            for (int x = 4; x < area.getWidth(); x += 16, ++total)
                if ((XGetPixel (image, x, y) & 0xffffff) != 0)
                    ++drawn;

        XDestroyImage (image);
        return total > 0 ? (double) drawn / total : 0.0;
    }

private:
    ::Display* display;
};

/** Milliseconds of the last opening until the host had the editor and its window. */
double lastCreateMs = 0.0;

/** Opens the editor and returns the milliseconds until the plug-in's first frame shows. */
double openToFirstFrame (std::unique_ptr<HostWindow>& window, ScreenReader& screen)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    window = std::make_unique<HostWindow>();
    lastCreateMs = juce::Time::getMillisecondCounterHiRes() - start;
    auto* editor = window->getContentComponent();
    const auto area = editor->getScreenBounds();

    while (screen.drawnShare (area) < 0.9)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        if (juce::Time::getMillisecondCounterHiRes() - start > 10000.0)
            return -1.0;
    }

    return juce::Time::getMillisecondCounterHiRes() - start;
}

void closeEditor (std::unique_ptr<HostWindow>& window)
{
    window.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
}

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1.0e-6 + (double) usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1.0e-6;
}

/** CPU ticks of each live thread, by thread id, with its name. */
std::map<juce::String, std::pair<juce::String, long long>> threadTicks()
{
    std::map<juce::String, std::pair<juce::String, long long>> ticks;

    for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                           juce::File::findDirectories))
    {
        const auto stat = task.getFile().getChildFile ("stat").loadFileAsString();
        // Fields after the name in parentheses: state is field 3, utime 14 and stime 15. The text
        // after ")" starts with a blank, which would otherwise give an empty first token.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});

        if (fields.size() > 13)
            ticks[task.getFile().getFileName()] = { task.getFile().getChildFile ("comm").loadFileAsString().trim(),
                                                    fields[11].getLargeIntValue() + fields[12].getLargeIntValue() };
    }

    return ticks;
}

/** Runs the host's message loop for the time as a host's event loop does: asleep until an
    event arrives. (runDispatchLoopUntil polls every millisecond on Linux, which no host's loop
    does: that alone took several per cent of a core.) */
void runHostLoopFor (int milliseconds)
{
    struct EndTimer : juce::Timer
    {
        void timerCallback() override { stopTimer(); }
    } endTimer;

    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    endTimer.startTimer (milliseconds); // wakes the loop at the end

    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** Pumps the host's message loop for the time and returns the process's CPU share of one
    core; prints the threads that took most. */
double measureIdle (double seconds, bool printThreads)
{
    const auto ticksBefore = threadTicks();
    const auto cpuBefore = cpuSeconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    runHostLoopFor ((int) (seconds * 1000.0));
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
    const auto share = 100.0 * (cpuSeconds() - cpuBefore) / wall;

    if (printThreads)
    {
        std::map<juce::String, double> byName;
        const auto ticksPerSecond = (double) sysconf (_SC_CLK_TCK);

        for (const auto& [id, entry] : threadTicks())
        {
            const auto before = ticksBefore.find (id);
            const auto used = entry.second - (before != ticksBefore.end() ? before->second.second : 0);
            byName[entry.first] += 100.0 * (double) used / ticksPerSecond / wall;
        }

        std::cerr << "  CPU share of one core by thread name over " << wall << " s:\n";

        for (const auto& [name, percent] : byName)
            if (percent >= 0.05)
                std::cerr << "    " << name << ": " << juce::String (percent, 2) << " %\n";
    }

    return share;
}

void EditorFirstOpen (benchmark::State& state)
{
    ScreenReader screen;
    std::unique_ptr<HostWindow> window;

    for (auto _ : state)
    {
        const auto ms = openToFirstFrame (window, screen);
        state.SetIterationTime (ms / 1000.0);
        state.counters["open_ms"] = ms;
        state.counters["window_ms"] = lastCreateMs;
        closeEditor (window);
    }
}

void EditorOpen (benchmark::State& state)
{
    ScreenReader screen;
    std::unique_ptr<HostWindow> window;
    double total = 0.0, worst = 0.0, windowTotal = 0.0;

    for (auto _ : state)
    {
        const auto ms = openToFirstFrame (window, screen);
        state.SetIterationTime (ms / 1000.0);
        total += ms;
        windowTotal += lastCreateMs;
        worst = juce::jmax (worst, ms);
        closeEditor (window);
    }

    state.counters["open_ms"] = total / (double) state.iterations();
    state.counters["worst_open_ms"] = worst;
    state.counters["window_ms"] = windowTotal / (double) state.iterations();
}

// Before any editor opened: what the audio thread and the host cost without an editor.
void AudioOnlyIdleCpu (benchmark::State& state)
{
    for (auto _ : state)
        state.counters["cpu_percent"] = measureIdle (10.0, true);
}

void EditorIdleCpu (benchmark::State& state)
{
    for (auto _ : state)
    {
        ScreenReader screen;
        std::unique_ptr<HostWindow> window;
        openToFirstFrame (window, screen);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        state.counters["cpu_percent"] = measureIdle (10.0, true);
        closeEditor (window);
    }
}

/** Writes 1,000 presets as the product writes them (the plug-in's name as the element, one
    attribute per parameter with its normalised value, a braced upper-case uid and the name)
    into 10 groups of 10 folders of 10 presets each in the user's preset folder. */
void writeThousandPresets()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                            .getChildFile ("Verkano/Plugin_Presets/Verkano-CopperhazeEx");
    juce::XmlElement preset ("Verkano-CopperhazeEx");

    for (auto* parameter : plugin->getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            preset.setAttribute (withId->getParameterID(), (double) parameter->getValue());

    for (int i = 0; i < 1000; ++i)
    {
        const auto name = "Preset " + juce::String (i + 1).paddedLeft ('0', 4);
        // A distinct uid of the product's braced form for each file.
        preset.setAttribute ("uid", "{C0FFEE00-0000-4000-8000-" + juce::String::toHexString ((juce::int64) i).paddedLeft ('0', 12).toUpperCase() + "}");
        preset.setAttribute ("preset_name", name);
        const auto file = folder.getChildFile ("Group " + juce::String (i / 100 + 1))
                              .getChildFile ("Set " + juce::String (i / 10 % 10 + 1))
                              .getChildFile (name + ".cz_preset");
        file.getParentDirectory().createDirectory();

        if (! preset.writeTo (file))
            std::cerr << "could not write " << file.getFullPathName() << "\n";
    }
}

void EditorOpenWith1000Presets (benchmark::State& state)
{
    writeThousandPresets();
    EditorOpen (state);
}

void EditorIdleCpuWith1000Presets (benchmark::State& state)
{
    EditorIdleCpu (state);
}
}

// Registered in the order they run. The first opening in the process comes before the others:
// it also loads the GL driver and the fonts.
BENCHMARK (AudioOnlyIdleCpu)->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
BENCHMARK (EditorFirstOpen)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (EditorOpen)->Iterations (10)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (EditorIdleCpu)->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
// Writes the presets that the following ones find.
BENCHMARK (EditorOpenWith1000Presets)->Iterations (10)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (EditorIdleCpuWith1000Presets)->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    // A display of its own with Mesa's software OpenGL, the same on every machine.
    setenv ("LIBGL_ALWAYS_SOFTWARE", "1", 1);

    // A home of its own: the user's presets and settings take no part, and the presets written
    // for the preset cases go nowhere else.
    char homeTemplate[] = "/tmp/copperhaze-benchmark-home-XXXXXX";

    if (mkdtemp (homeTemplate) == nullptr)
    {
        std::cerr << "no temporary home\n";
        return 1;
    }

    const juce::File home (homeTemplate);
    home.getChildFile ("Documents").createDirectory();
    setenv ("HOME", homeTemplate, 1);

    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR" })
        unsetenv (name);
    copperhaze::test::PrivateXServer server;
    std::string error;

    if (! server.start (1280, 1024, error))
    {
        std::cerr << error << "\n";
        return 1;
    }

    XInitThreads();
    benchmark::Initialize (&argc, argv);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::AudioPluginFormatManager formats;
        formats.addFormat (new juce::VST3PluginFormat());

        const auto path = juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_VST3", COPPERHAZE_BUILT_VST3);
        juce::OwnedArray<juce::PluginDescription> descriptions;
        formats.getFormat (0)->findAllTypesForFile (descriptions, path);

        if (descriptions.isEmpty())
        {
            std::cerr << "no plug-in in " << path << "\n";
            return 1;
        }

        juce::String loadError;
        plugin = formats.createPluginInstance (*descriptions[0], sampleRate, blockSize, loadError);

        if (plugin == nullptr)
        {
            std::cerr << loadError << "\n";
            return 1;
        }

        plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);

        {
            AudioThread audio;
            benchmark::RunSpecifiedBenchmarks();
        }

        plugin->releaseResources();
        plugin.reset();
    }

    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
