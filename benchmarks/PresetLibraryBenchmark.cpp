// The presets of an editor with 10,000 preset files in nested folders (10 groups of 10 folders
// of 100), in process, timed on the message thread where the editor runs them:
// - PresetsOpen: the preset manager's construction as an editor opening makes it (open_ms), the
//   time until the background scan's list is in the combo box (list_ms), and the message
//   thread's busy time until then (busy_ms: the construction plus every message handled, the
//   list's arrival included) with its longest single step (worst_step_ms). The first opening in
//   the process is reported apart (first_*), the files being in the page cache either way;
// - PresetsRefresh: the same for a refresh of an open editor;
// - PresetsSaveAs, PresetsDelete, PresetsImport: one Save As under a new name, one deletion
//   and one dropped file, each updating the list in place (ms).
// load1 is the machine's one-minute load average when the case started.
// Targets: opening within 300 ms and a Save As within 50 ms of message-thread time.
#include <benchmark/benchmark.h>

#include "cmn/core/PresetFiles.h"
#include "cmn/ui/PluginPresetCombo.h"
#include "cmn/ui/PluginPresetManager.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/common/MessageLoop.h"

namespace juce
{
// JUCE's own step of its message loop (see tests/common/MessageLoop.cpp): each call is timed.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr int presetCount = 10000;

class PlainEditor : public juce::AudioProcessorEditor
{
public:
    explicit PlainEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (900, 600); }
    void paint (juce::Graphics&) override {}
};

/** What the preset cases share: the processor, its editor with the combo box, the files. */
struct PresetBench
{
    PresetBench()
    {
        if (! cmn::getDefaultPresetFolder().getChildFile ("Group 1").isDirectory())
            writePresets();

        editor.addAndMakeVisible (combo);
    }

    /** Written as the product writes presets: the plug-in's element, one attribute per
        parameter, a braced upper-case uid and the name. */
    void writePresets()
    {
        const auto folder = cmn::getDefaultPresetFolder();

        for (int i = 0; i < presetCount; ++i)
        {
            const auto name = "Preset " + juce::String (i + 1).paddedLeft ('0', 5);
            auto preset = cmn::PluginPresetManager::createPresetXml (
                processor, "{C0FFEE00-0000-4000-8000-" + juce::String::toHexString ((juce::int64) i).paddedLeft ('0', 12).toUpperCase() + "}", name);
            const auto file = folder.getChildFile ("Group " + juce::String (i / 1000 + 1))
                                  .getChildFile ("Set " + juce::String (i / 100 % 10 + 1))
                                  .getChildFile (name + ".cz_preset");
            file.getParentDirectory().createDirectory();
            preset.writeTo (file);
        }
    }

    std::unique_ptr<cmn::PluginPresetManager> open()
    {
        auto manager = std::make_unique<cmn::PluginPresetManager> (processor, &combo);
        waitForList (*manager);
        return manager;
    }

    /** Message-thread time spent until the list has arrived: every handled message is timed. */
    struct Wait
    {
        double busyMs = 0.0, worstStepMs = 0.0;
    };

    static Wait waitForList (cmn::PluginPresetManager& manager)
    {
        Wait wait;

        while (manager.isScanning())
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();

            if (! juce::dispatchNextMessageOnSystemQueue (true))
            {
                juce::Thread::sleep (1);
                continue;
            }

            const auto ms = juce::Time::getMillisecondCounterHiRes() - start;
            wait.busyMs += ms;
            wait.worstStepMs = juce::jmax (wait.worstStepMs, ms);
        }

        copperhaze::test::runPendingMessages();
        return wait;
    }

    CopperhazeProcessor processor;
    PlainEditor editor { processor };
    cmn::PluginPresetCombo combo { &editor };
};

/** Made by the first preset case, freed by the last one, while JUCE is up. */
std::unique_ptr<PresetBench> sharedBench;

PresetBench& bench()
{
    if (sharedBench == nullptr)
        sharedBench = std::make_unique<PresetBench>();

    return *sharedBench;
}

double msSince (double start)
{
    return juce::Time::getMillisecondCounterHiRes() - start;
}

double loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().getDoubleValue();
}

/** The figures of one opening or refresh: its own call, until the list is in, busy time. */
struct ListTimes
{
    double callMs = 0.0, listMs = 0.0, busyMs = 0.0, worstStepMs = 0.0;

    void add (const ListTimes& t)
    {
        callMs += t.callMs;
        listMs += t.listMs;
        busyMs += t.busyMs;
        worstStepMs = juce::jmax (worstStepMs, t.worstStepMs);
    }
};

ListTimes timeList (benchmark::State& state, cmn::PluginPresetManager& manager, double start, double callEnd)
{
    const auto wait = PresetBench::waitForList (manager);
    const auto callMs = callEnd - start;

    if (manager.getItemCount() <= presetCount)
        state.SkipWithError ("the list is not complete");

    return { callMs, msSince (start), callMs + wait.busyMs, juce::jmax (callMs, wait.worstStepMs) };
}

void reportListTimes (benchmark::State& state, const ListTimes& first, const ListTimes& warm, int warmCount,
                      double load)
{
    state.counters["first_open_ms"] = first.callMs;
    state.counters["first_list_ms"] = first.listMs;
    state.counters["first_busy_ms"] = first.busyMs;
    const auto n = (double) juce::jmax (1, warmCount);
    state.counters["open_ms"] = warm.callMs / n;
    state.counters["list_ms"] = warm.listMs / n;
    state.counters["busy_ms"] = warm.busyMs / n;
    state.counters["worst_step_ms"] = juce::jmax (first.worstStepMs, warm.worstStepMs);
    state.counters["load1"] = load;
}

void PresetsOpen (benchmark::State& state)
{
    auto& b = bench();
    const auto load = loadAverage();
    ListTimes first, warm;
    int round = 0;

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto manager = std::make_unique<cmn::PluginPresetManager> (b.processor, &b.combo);
        const auto callEnd = juce::Time::getMillisecondCounterHiRes();
        const auto times = timeList (state, *manager, start, callEnd);
        state.SetIterationTime (times.busyMs / 1000.0);
        (round++ == 0 ? first : warm).add (times);
    }

    reportListTimes (state, first, warm, round - 1, load);
}

void PresetsRefresh (benchmark::State& state)
{
    auto manager = bench().open();
    const auto load = loadAverage();
    ListTimes first, warm;
    int round = 0;

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        manager->refresh();
        const auto callEnd = juce::Time::getMillisecondCounterHiRes();
        const auto times = timeList (state, *manager, start, callEnd);
        state.SetIterationTime (times.busyMs / 1000.0);
        (round++ == 0 ? first : warm).add (times);
    }

    reportListTimes (state, first, warm, round - 1, load);
}

void timeStep (benchmark::State& state, const std::function<void (cmn::PluginPresetManager&, int)>& step)
{
    auto manager = bench().open();
    const auto load = loadAverage();
    double total = 0.0, worst = 0.0;
    int round = 0;

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        step (*manager, round++);
        const auto ms = msSince (start);
        state.SetIterationTime (ms / 1000.0);
        total += ms;
        worst = juce::jmax (worst, ms);
    }

    // The combo box's refill alone, the part that grows with the list.
    const auto fillStart = juce::Time::getMillisecondCounterHiRes();
    manager->updatePresetCombo();
    state.counters["fill_ms"] = msSince (fillStart);
    state.counters["ms"] = total / (double) state.iterations();
    state.counters["worst_ms"] = worst;
    state.counters["load1"] = load;

    if (manager->isScanning())
        state.SkipWithError ("the step started a scan of the folder");
}

void PresetsSaveAs (benchmark::State& state)
{
    timeStep (state, [] (cmn::PluginPresetManager& m, int round) { m.savePresetWithName ("Bench/Saved " + juce::String (round)); });
}

void PresetsDelete (benchmark::State& state)
{
    timeStep (state, [] (cmn::PluginPresetManager& m, int round) {
        cmn::PresetInfo info;

        if (m.findPresetByFile (cmn::getDefaultPresetFolder().getChildFile ("User/Bench/Saved " + juce::String (round) + ".cz_preset"), info))
            m.deletePreset (info.uid);
    });
}

void PresetsImport (benchmark::State& state)
{
    const auto source = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_import.cz_preset");
    cmn::PluginPresetManager::createPresetXml (bench().processor, {}, "Imported").writeTo (source);

    timeStep (state, [&source] (cmn::PluginPresetManager& m, int) { m.filesDropped ({ source.getFullPathName() }, 0, 0); });
    source.deleteFile();
    copperhaze::test::runPendingMessages();
    sharedBench.reset();
}
}

BENCHMARK (PresetsOpen)->Iterations (6)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (PresetsRefresh)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (PresetsSaveAs)->Iterations (10)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (PresetsDelete)->Iterations (10)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (PresetsImport)->Iterations (10)->UseManualTime()->Unit (benchmark::kMillisecond);
