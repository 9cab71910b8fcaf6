#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace copperhaze::test
{

/** A host's audio thread: blocks of silence through a processor, about one every 2 ms, until
    stopped or destroyed. */
class SilenceAudioThread
{
public:
    explicit SilenceAudioThread (juce::AudioProcessor& processorToRun, int blockSize = 512)
        : processor (processorToRun), thread ([this, blockSize] { run (blockSize); })
    {
    }

    ~SilenceAudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    int getBlocks() const { return blocks.load(); }

private:
    void run (int blockSize)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (running)
        {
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

} // namespace copperhaze::test
