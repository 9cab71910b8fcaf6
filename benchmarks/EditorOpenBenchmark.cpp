// Opens the built VST3's (or VST2's, COPPERHAZE_EDITOR_FORMAT=vst2) editor as a host does, on an
// Xvfb display of its own with Mesa's software OpenGL, while silence runs through the plug-in on
// an audio thread and no mouse moves:
// - EditorFirstOpen and EditorOpen: from the host asking for the editor to the first frame the
//   plug-in draws on the screen (read back from the X server), the first opening in the process
//   and the later ones (open_ms); window_ms is the part until the host has the editor in its
//   shown window. The host has shown a window of its own before, as a running host has: its own
//   first window is not the plug-in's cost. COPPERHAZE_EDITOR_SCREENSHOT=file.png keeps the
//   first frame as it was read back;
// - AudioOnlyIdleCpu and EditorIdleCpu: the process's CPU time (getrusage) over 10 s as a share
//   of one core (cpu_percent), before any editor opened and with the editor open and idle, and
//   the threads that took most of it.
// - EditorOpenWith1000Presets and EditorIdleCpuWith1000Presets: the same with 1,000 preset files
//   in nested folders of the user's preset folder, written before these two run.
// The process runs in a fresh HOME of its own (removed at the end), so that no preset or setting
// of the machine's user takes part.
// With --fresh-processes=N the program runs itself N times for each format, each run a fresh host
// process doing the first opening and ten reopenings, and prints the medians over the processes:
// the first opening is the one a user waits for after loading a project.
// Targets: the first opening in a fresh process within 300 ms, reopening within 250 ms, idle
// within 5 % of one core.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "benchmarks/HostCpuUse.h"
#include "benchmarks/SilenceThread.h"
#include "tests/common/PrivateXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

/** The host's window around the editor. */
class HostWindow : public juce::DocumentWindow
{
public:
    /** The window around an editor, or an empty one of the editor's default size. */
    explicit HostWindow (juce::AudioProcessorEditor* editor)
        : juce::DocumentWindow ("Copperhaze", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);

        if (editor != nullptr)
            setContentOwned (editor, true);
        else
            setSize (1024, 600);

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
        auto* image = grab (area);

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

    /** Writes the area as it is on the screen now to a PNG file. */
    void save (juce::Rectangle<int> area, const juce::File& file)
    {
        auto* image = grab (area);

        if (image == nullptr)
            return;

        juce::Image copy (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                copy.setPixelAt (x, y, juce::Colour ((juce::uint32) XGetPixel (image, x, y) | 0xff000000u));

        XDestroyImage (image);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (copy, out);
    }

private:
    XImage* grab (juce::Rectangle<int> area)
    {
        return XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                          (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    }

    ::Display* display;
};

/** Milliseconds of the last opening until the host had the editor and its window. */
double lastCreateMs = 0.0;

/** Where the first opening's first frame is kept, if anywhere. */
juce::File screenshotFile;

/** Opens the editor and returns the milliseconds until the plug-in's first frame shows. */
double openToFirstFrame (std::unique_ptr<HostWindow>& window, ScreenReader& screen)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    window = std::make_unique<HostWindow> (plugin->createEditorIfNeeded());
    lastCreateMs = juce::Time::getMillisecondCounterHiRes() - start;
    auto* editor = window->getContentComponent();
    const auto area = editor->getScreenBounds();

    while (screen.drawnShare (area) < 0.9)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        if (juce::Time::getMillisecondCounterHiRes() - start > 10000.0)
            return -1.0;
    }

    const auto ms = juce::Time::getMillisecondCounterHiRes() - start;

    if (screenshotFile != juce::File())
        screen.save (area, std::exchange (screenshotFile, juce::File()));

    return ms;
}

/** The figures of this process for a runner that started it (--fresh-processes). */
struct ProcessFigures
{
    double firstMs = -1.0;
    std::vector<double> reopenMs;
} processFigures;

double median (std::vector<double> values)
{
    if (values.empty())
        return -1.0;

    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

void closeEditor (std::unique_ptr<HostWindow>& window)
{
    window.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
}

/** Pumps the host's message loop for the time and returns the process's CPU share of one
    core; prints the threads that took most. */
double measureIdle (double seconds, bool printThreads)
{
    const auto use = copperhaze::benchmarks::measureHostCpu (seconds);

    if (printThreads)
        copperhaze::benchmarks::printThreads (use);

    return use.processPercent;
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
        processFigures.firstMs = ms;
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
        processFigures.reopenMs.push_back (ms);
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

namespace
{
/** A console program gets no X error handler from JUCE: without one, a harmless X error (the
    host's VST2 window clears the plug-in's window after the plug-in destroyed it) ends the
    program, as in the host tests. */
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

/** Runs this program once as a fresh host process of the format and returns its figures. */
bool runFreshProcess (const char* format, ProcessFigures& figures)
{
    const auto resultFile = juce::File::createTempFile (".txt");
    const auto logFile = juce::File::createTempFile (".log");
    const auto pid = fork();

    if (pid == 0)
    {
        // The run's own report and messages go to its log, shown only when it fails.
        freopen ("/dev/null", "w", stdout);
        freopen (logFile.getFullPathName().toRawUTF8(), "w", stderr);
        setenv ("COPPERHAZE_EDITOR_FORMAT", format, 1);
        setenv ("COPPERHAZE_EDITOR_RESULT", resultFile.getFullPathName().toRawUTF8(), 1);
        execl ("/proc/self/exe", "copperhaze_editor_benchmark",
               "--benchmark_filter=^EditorFirstOpen/|^EditorOpen/", "--benchmark_format=json", (char*) nullptr);
        _exit (127);
    }

    int status = 0;
    waitpid (pid, &status, 0);
    std::ifstream in (resultFile.getFullPathName().toStdString());
    double value = 0.0;
    figures = {};

    if (in >> figures.firstMs)
        while (in >> value)
            figures.reopenMs.push_back (value);

    resultFile.deleteFile();
    const auto succeeded = WIFEXITED (status) && WEXITSTATUS (status) == 0 && figures.firstMs > 0.0 && ! figures.reopenMs.empty();

    if (! succeeded)
        std::cerr << logFile.loadFileAsString() << "\n";

    logFile.deleteFile();
    return succeeded;
}

/** Runs count fresh host processes of each format and prints the medians over them. */
int runFreshProcesses (int count)
{
    const auto loadBefore = juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
    // Flushed before the runs start: each run would otherwise inherit the unwritten text.
    std::cout << "Editor's first frame in fresh host processes (" << count << " each), ms; load average "
              << loadBefore << " before" << std::flush;

    std::map<juce::String, std::pair<std::vector<double>, std::vector<double>>> results;

    // The formats take turns, so that a change of the machine's load meets both alike.
    for (int i = 0; i < count; ++i)
    {
        for (const auto* format : { "vst3", "vst2" })
        {
            ProcessFigures figures;

            if (! runFreshProcess (format, figures))
            {
                std::cerr << "\n"
                          << format << " run " << i + 1 << " failed\n";
                return 1;
            }

            results[format].first.push_back (figures.firstMs);
            results[format].second.push_back (median (figures.reopenMs));
        }
    }

    std::cout << ", " << juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false)
              << " after\n";

    for (const auto& [format, figures] : results)
    {
        const auto& [first, reopen] = figures;
        std::cout << "  " << format << ": first " << juce::roundToInt (median (first)) << " (median; "
                  << juce::roundToInt (*std::min_element (first.begin(), first.end())) << "-"
                  << juce::roundToInt (*std::max_element (first.begin(), first.end())) << "), reopening "
                  << juce::roundToInt (median (reopen)) << " (median of the processes' medians; "
                  << juce::roundToInt (*std::min_element (reopen.begin(), reopen.end())) << "-"
                  << juce::roundToInt (*std::max_element (reopen.begin(), reopen.end())) << ")\n";
    }

    return 0;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormatManager& formats, juce::String& error)
{
    const auto useVst2 = juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_EDITOR_FORMAT", "vst3") == "vst2";
    auto* format = useVst2 ? static_cast<juce::AudioPluginFormat*> (new juce::VSTPluginFormat())
                           : static_cast<juce::AudioPluginFormat*> (new juce::VST3PluginFormat());
    formats.addFormat (format);

    const auto path = useVst2 ? juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_VST2", COPPERHAZE_BUILT_VST2)
                              : juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_VST3", COPPERHAZE_BUILT_VST3);
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format->findAllTypesForFile (descriptions, path);

    if (descriptions.isEmpty())
    {
        error = "no plug-in in " + path;
        return {};
    }

    return formats.createPluginInstance (*descriptions[0], sampleRate, blockSize, error);
}

/** Shows and closes a window of the host's own, as a running host has done long before it
    opens a plug-in's editor. */
void showHostWindowOnce()
{
    auto window = std::make_unique<HostWindow> (nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    window.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

void writeProcessFigures()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_EDITOR_RESULT", {});

    if (path.isEmpty())
        return;

    std::ofstream out (path.toStdString());
    out << processFigures.firstMs;

    for (const auto ms : processFigures.reopenMs)
        out << " " << ms;

    out << "\n";
}
}

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]).startsWith ("--fresh-processes="))
            return runFreshProcesses (juce::jmax (1, juce::String (argv[i]).fromFirstOccurrenceOf ("=", false, false).getIntValue()));

    if (const auto screenshot = juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_EDITOR_SCREENSHOT", {}); screenshot.isNotEmpty())
        screenshotFile = juce::File (screenshot);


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
    XSetErrorHandler (ignoreXError);
    benchmark::Initialize (&argc, argv);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::AudioPluginFormatManager formats;
        juce::String loadError;
        plugin = loadPlugin (formats, loadError);

        if (plugin == nullptr)
        {
            std::cerr << loadError << "\n";
            return 1;
        }

        plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);
        showHostWindowOnce();

        {
            copperhaze::benchmarks::SilenceThread audio ({ plugin.get() }, sampleRate, blockSize);
            benchmark::RunSpecifiedBenchmarks();
        }

        plugin->releaseResources();
        plugin.reset();
    }

    benchmark::Shutdown();
    home.deleteRecursively();
    writeProcessFigures();
    return 0;
}
