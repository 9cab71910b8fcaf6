#pragma once

#include "tests/common/NoiseMaker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace copperhaze::test
{

/** A host's audio thread: blocks through a processor, about one every 2 ms, until stopped or
    destroyed. Each block holds noise of the given amplitude (0 gives silence), so that a
    plug-in's meters and spectrum have something to show. */
class HostAudioThread
{
public:
    HostAudioThread (juce::AudioProcessor& processorToRun, float noiseAmplitude, int blockSize = 512)
        : processor (processorToRun), thread ([this, noiseAmplitude, blockSize] { run (noiseAmplitude, blockSize); })
    {
    }

    ~HostAudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    int getBlocks() const { return blocks.load(); }

private:
    void run (float noiseAmplitude, int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (17);

        while (running)
        {
            if (noiseAmplitude > 0.0f)
                fillWithNoise (buffer, noiseAmplitude, random);
            else
                buffer.clear();

            processor.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

/** A host's audio thread playing silence. */
class SilenceAudioThread : public HostAudioThread
{
public:
    explicit SilenceAudioThread (juce::AudioProcessor& processorToRun, int blockSize = 512)
        : HostAudioThread (processorToRun, 0.0f, blockSize)
    {
    }
};

} // namespace copperhaze::test
