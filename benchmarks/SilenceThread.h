#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace copperhaze::benchmarks
{

/** A host's audio thread: silence through the given processors at the pace of real time, one
    block each per period. It measures its own CPU time. */
class SilenceThread
{
public:
    SilenceThread (std::vector<juce::AudioProcessor*> toRun, double sampleRateToUse, int blockSizeToUse)
        : processors (std::move (toRun)), sampleRate (sampleRateToUse), blockSize (blockSizeToUse),
          thread ([this] { run(); })
    {
    }

    ~SilenceThread()
    {
        running = false;
        thread.join();
    }

    /** This thread's CPU seconds so far. */
    double getCpuSeconds() const { return cpuSeconds.load(); }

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
            for (auto* processor : processors)
            {
                buffer.clear();
                processor->processBlock (buffer, midi);
            }

            timespec now {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
            cpuSeconds = (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;

            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    const std::vector<juce::AudioProcessor*> processors;
    const double sampleRate;
    const int blockSize;
    std::atomic<double> cpuSeconds { 0.0 };
    std::atomic<bool> running { true };
    std::thread thread;
};

} // namespace copperhaze::benchmarks
