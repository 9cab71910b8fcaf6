// What a host process costs with Copperhaze instances loaded and no editor open, as a share of
// one core over 15 s while the host's own event loop sleeps until events arrive:
// - IdleInstances/N: N prepared instances that process nothing (a project open, transport
//   stopped); N = 0 is the host alone. plugin_threads is the part of the threads that came with
//   the plug-ins (the host's own threads may work for them too: JUCE's VST3 hosting runs a
//   60 Hz parameter timer per instance on the host's timer thread);
// - SilenceInRealTime/10: ten instances through which an audio thread passes silence at the pace
//   of real time (512 samples at 48 kHz); dsp_percent is that thread's own CPU time, beyond_dsp
//   the rest of the process.
// Each case loads its instances afresh, in the format given by the benchmark's argument
// (0: VST3, 1: VST2), and prints the threads that took most. load1 is the machine's load
// average at the end of the case. Targets: one idle instance within 0.3 % of a core beyond the
// host alone, ten within 1 %, ten processing silence within 2 % beyond their DSP.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "benchmarks/BenchmarkHostEnvironment.h"
#include "benchmarks/HostCpuUse.h"
#include "benchmarks/SilenceThread.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace copperhaze::benchmarks;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double measuredSeconds = 15.0;

juce::AudioPluginFormatManager* formats = nullptr;

juce::String builtPlugin (int format)
{
    return format == 0 ? juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_VST3", COPPERHAZE_BUILT_VST3)
                       : juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_VST2", COPPERHAZE_BUILT_VST2);
}

/** count prepared stereo instances of the built plug-in, or none when one cannot load. */
std::vector<std::unique_ptr<juce::AudioPluginInstance>> loadInstances (int format, int count)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    auto* pluginFormat = formats->getFormat (format);
    juce::OwnedArray<juce::PluginDescription> descriptions;
    pluginFormat->findAllTypesForFile (descriptions, builtPlugin (format));

    if (descriptions.isEmpty())
    {
        std::cerr << "no plug-in in " << builtPlugin (format) << "\n";
        return {};
    }

    for (int i = 0; i < count; ++i)
    {
        juce::String error;
        auto instance = formats->createPluginInstance (*descriptions[0], sampleRate, blockSize, error);

        if (instance == nullptr)
        {
            std::cerr << error << "\n";
            return {};
        }

        instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        instances.push_back (std::move (instance));
    }

    return instances;
}

/** The case's prepared stereo instances of the built plug-in (format and count are its
    arguments); none, with the case skipped, when one cannot load. */
std::vector<std::unique_ptr<juce::AudioPluginInstance>> loadInstances (benchmark::State& state)
{
    const auto format = (int) state.range (0);
    const auto count = (int) state.range (1);
    auto instances = loadInstances (format, count);

    if ((int) instances.size() != count)
    {
        state.SkipWithError ("the plug-in did not load");
        instances.clear();
    }

    return instances;
}

double loadAverage()
{
    double load = 0.0;
    return getloadavg (&load, 1) == 1 ? load : -1.0;
}

void releaseAll (std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances)
{
    for (auto& instance : instances)
        instance->releaseResources();

    instances.clear();
    runHostLoopFor (500);
}

void IdleInstances (benchmark::State& state)
{
    auto instances = loadInstances (state);

    if (instances.empty() && state.range (1) > 0)
        return;

    // What loading and preparing set going settles first.
    runHostLoopFor (2000);

    for (auto _ : state)
    {
        const auto use = measureHostCpu (measuredSeconds);
        state.counters["cpu_percent"] = use.processPercent;
        state.counters["plugin_threads"] = use.pluginThreadsPercent();
        state.counters["load1"] = loadAverage();
        printThreads (use);
    }

    releaseAll (instances);
}

void SilenceInRealTime (benchmark::State& state)
{
    auto instances = loadInstances (state);

    if (instances.empty() && state.range (1) > 0)
        return;

    {
        std::vector<juce::AudioProcessor*> processors;
        for (auto& instance : instances)
            processors.push_back (instance.get());

        SilenceThread audio (processors, sampleRate, blockSize);
        runHostLoopFor (2000);

        for (auto _ : state)
        {
            const auto dspBefore = audio.getCpuSeconds();
            const auto use = measureHostCpu (measuredSeconds);
            const auto dspPercent = 100.0 * (audio.getCpuSeconds() - dspBefore) / use.wallSeconds;
            state.counters["cpu_percent"] = use.processPercent;
            state.counters["dsp_percent"] = dspPercent;
            state.counters["beyond_dsp"] = use.processPercent - dspPercent;
            state.counters["load1"] = loadAverage();
            printThreads (use);
        }
    }

    releaseAll (instances);
}
} // namespace

// Format (0: VST3, 1: VST2), instances.
BENCHMARK (IdleInstances)->ArgsProduct ({ { 0, 1 }, { 0, 1, 10 } })->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
BENCHMARK (SilenceInRealTime)->ArgsProduct ({ { 0, 1 }, { 10 } })->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    const copperhaze::benchmarks::BenchmarkHostEnvironment environment;

    if (! environment.getError().empty())
    {
        std::cerr << environment.getError() << "\n";
        return 1;
    }

    benchmark::Initialize (&argc, argv);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::AudioPluginFormatManager formatManager;
        formatManager.addFormat (new juce::VST3PluginFormat());
        formatManager.addFormat (new juce::VSTPluginFormat());
        formats = &formatManager;

        // The host's own threads, its timer thread among them, before any plug-in is loaded.
        struct StartedTimer : juce::Timer
        {
            void timerCallback() override { stopTimer(); }
        } timer;
        timer.startTimer (10);
        runHostLoopFor (200);
        noteHostThreads();

        benchmark::RunSpecifiedBenchmarks();
        formats = nullptr;
    }

    benchmark::Shutdown();
    return 0;
}
