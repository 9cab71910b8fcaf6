// Times the whole processBlock of the effect in process, at 48 kHz stereo in 512-sample blocks,
// and reports the CPU time per stereo frame (ns_per_frame) and the share of one core that real
// time would take (core_percent_at_48k). The silent settings run exact zeros after loud blocks,
// where the stages switch to their near-zero noise instead of the input.
#include <benchmark/benchmark.h>

#include "plugin/CopperhazeProcessor.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Setting
{
    float warmth, drive, extraHeat, level;
    bool bypass;
    bool silenceAfterSignal = false;
};

void setParameter (CopperhazeProcessor& processor, const char* id, float value)
{
    if (auto* parameter = processor.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** CPU time of the calling thread, so that the analysers' own threads do not count. */
double threadTimeNs()
{
#if JUCE_LINUX || JUCE_MAC
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1e9 + (double) now.tv_nsec;
#else
    return juce::Time::getMillisecondCounterHiRes() * 1e6;
#endif
}

void processBlockAt (benchmark::State& state, Setting setting)
{
    CopperhazeProcessor processor;
    setParameter (processor, "warmth", setting.warmth);
    setParameter (processor, "drive", setting.drive);
    setParameter (processor, "extra_heat", setting.extraHeat);
    setParameter (processor, "level", setting.level);
    setParameter (processor, "bypass", setting.bypass ? 1.0f : 0.0f);
    processor.handleUpdateNowIfNeeded();
    processor.prepareToPlay (sampleRate, blockSize);

    // A two-tone signal, refilled every block so that every block does the same work.
    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        const double t = i / sampleRate;
        source.setSample (0, i, (float) (0.7 * std::sin (6.283185307179586 * 375.0 * t) + 0.2 * std::sin (6.283185307179586 * 3000.0 * t)));
        source.setSample (1, i, (float) (0.6 * std::sin (6.283185307179586 * 750.0 * t + 1.0)));
    }

    juce::MidiBuffer midi;

    // Past the bypass fade and the parameter ramps, so the figures are of steady running.
    for (int block = 0; block < 16; ++block)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
    }

    // The timed blocks are digital silence that follows the loud ones.
    if (setting.silenceAfterSignal)
        source.clear();

    const auto startNs = threadTimeNs();

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto elapsedNs = threadTimeNs() - startNs;
    processor.releaseResources();

    const double frames = (double) state.iterations() * blockSize;
    state.counters["ns_per_frame"] = elapsedNs / frames;
    state.counters["core_percent_at_48k"] = 100.0 * (elapsedNs * 1e-9) / (frames / sampleRate);
}

/** Keeps the processor's configuration and preset folders out of the user's home. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("copperhaze-bench", {});
        folder.createDirectory();
#if ! JUCE_WINDOWS
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR" })
            unsetenv (name);
#endif
    }

    ~TemporaryHome() { folder.deleteRecursively(); }

private:
    juce::File folder;
};
}

BENCHMARK_CAPTURE (processBlockAt, Defaults, Setting { 50, 50, 0, 50, false })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt, ExtraHeat100, Setting { 50, 50, 100, 50, false })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt, Drive100, Setting { 50, 100, 0, 50, false })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt, AllHundred, Setting { 100, 100, 100, 100, false })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt, Bypass, Setting { 50, 50, 0, 50, true })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt, SilenceAfterSignal, Setting { 50, 50, 0, 50, false, true })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockAt, SilenceAfterSignalAllHundred, Setting { 100, 100, 100, 100, false, true })->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
