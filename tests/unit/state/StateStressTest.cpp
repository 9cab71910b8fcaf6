// A host's worker thread saves and restores the state over and over while an audio thread
// processes and the message thread runs what a user does there: A/B switches and copies, undo
// and redo, knob gestures, preset loads, and the processor's own updates. Built a second time
// under ThreadSanitizer (tests/tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <thread>

#include "plugin/CopperhazeProcessor.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/NoiseMaker.h"

namespace
{
const char* const parameterIds[] = { "in_level", "bypass", "out_level", "warmth", "drive", "extra_heat", "level" };

struct Values
{
    float values[std::size (parameterIds)] {};

    static Values of (cmn::PluginProcessor& processor)
    {
        Values v;

        for (size_t i = 0; i < std::size (parameterIds); ++i)
            v.values[i] = processor.parameters.getParameter (parameterIds[i])->getValue();

        return v;
    }

    /** The first parameter that differs, or an empty text. */
    std::string differenceFrom (const Values& other) const
    {
        for (size_t i = 0; i < std::size (parameterIds); ++i)
            if (std::abs (values[i] - other.values[i]) > 1.0e-6f)
                return std::string (parameterIds[i]) + ": " + std::to_string (values[i]) + " became " + std::to_string (other.values[i]);

        return {};
    }
};

/** The effect without its spectrum analysers: their threads and buffers are a concern of
    their own, with their own concurrency tests; here the state and parameter path alone
    is under the sanitizer. */
struct ProcessorWithoutAnalysers : public CopperhazeProcessor
{
    int getAnalyserFlags() const override { return 0; }
};

/** One thing a user does on the message thread; each changes the parameters. */
void runUserAction (cmn::PluginProcessor& processor, int step, juce::Random& random)
{
    switch (step % 6)
    {
        case 0:
            if (processor.getCurrentABState() == 0)
                processor.switchToBState();
            else
                processor.switchToAState();
            break;

        case 1: processor.undo(); break;
        case 2: processor.redo(); break;
        case 3: processor.syncABStates(); break;

        case 4:
        {
            const juce::String id = parameterIds[(size_t) random.nextInt ((int) std::size (parameterIds))];
            processor.beginParameterGesture (id);
            processor.parameters.getParameter (id)->setValueNotifyingHost (random.nextFloat());
            processor.endParameterGesture (id);
            break;
        }

        default:
        {
            // A preset load: a flat state element with values of its own.
            juce::XmlElement preset ("preset");

            for (auto* id : parameterIds)
                preset.setAttribute (id, (double) random.nextFloat());

            processor.restoreStateFromXml (preset);
            break;
        }
    }
}
}

TEST (StateStress, SaveAndRestoreOnAWorkerBesideAudioAndMessageThreadWork)
{
    ProcessorWithoutAnalysers processor;
    copperhaze::test::runPendingMessages();
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);

    std::atomic<bool> stop { false }, audioFailed { false };
    std::atomic<int> blocks { 0 };

    // Odd while the message thread is inside a user action: a restore that overlaps one may
    // legitimately end with the action's values, so only the others are checked for equality.
    std::atomic<int> actionEpoch { 0 };

    // Every other round the worker asks for quiet: the message thread finishes its action and
    // then only runs the processor's own messages until the round is over. Such rounds are
    // checked however the machine's load spreads the threads; the others overlap actions as
    // they come, and are checked when none came.
    std::atomic<bool> quietWanted { false }, quiet { false };

    std::thread audioThread ([&] {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;
        juce::Random random (3);

        while (! stop)
        {
            copperhaze::test::fillWithNoise (block, 0.5f, random);

            processor.processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 64; ++i)
                    if (! std::isfinite (block.getSample (channel, i)))
                        audioFailed = true;

            ++blocks;
        }
    });

    // At least minIterations rounds whatever the machine's load, then up to maxIterations
    // within timeLimitMs; hangLimitMs only ends a run that hangs.
    constexpr int minIterations = 100, maxIterations = 20000;
    constexpr juce::uint32 timeLimitMs = 3000, hangLimitMs = 120000;
    std::atomic<int> iterations { 0 }, checkedIterations { 0 }, mismatches { 0 };
    std::atomic<bool> quietBroken { false };
    std::string firstMismatch;

    std::thread worker ([&] {
        juce::Random random (11);
        const auto start = juce::Time::getMillisecondCounter();

        const auto keepGoing = [&] {
            const auto elapsed = juce::Time::getMillisecondCounter() - start;
            return iterations < maxIterations && elapsed < hangLimitMs && (iterations < minIterations || elapsed < timeLimitMs);
        };

        while (keepGoing())
        {
            const bool quietRound = iterations % 2 == 0;

            if (quietRound)
            {
                quietWanted = true;

                while (! quiet && ! stop)
                    std::this_thread::yield();
            }

            const auto epochBefore = actionEpoch.load();
            const auto before = Values::of (processor);

            juce::MemoryBlock chunk;
            processor.getStateInformation (chunk);

            for (auto* id : parameterIds)
                processor.parameters.getParameter (id)->setValueNotifyingHost (random.nextFloat());

            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            const auto after = Values::of (processor);

            if (epochBefore % 2 == 0 && actionEpoch.load() == epochBefore)
            {
                ++checkedIterations;
                const auto difference = before.differenceFrom (after);

                if (! difference.empty() && mismatches++ == 0)
                    firstMismatch = difference;
            }
            else if (quietRound)
            {
                quietBroken = true;
            }

            quietWanted = false;
            ++iterations;
        }

        stop = true;
    });

    juce::Random random (23);

    for (int step = 0; ! stop; ++step)
    {
        copperhaze::test::runPendingMessages();

        if (quietWanted)
        {
            quiet = true;

            while (quietWanted && ! stop)
                copperhaze::test::runPendingMessages();

            quiet = false;
            continue;
        }

        ++actionEpoch;
        runUserAction (processor, step, random);
        ++actionEpoch;

        // Room for the worker to run whole rounds untouched.
        juce::Thread::sleep (1);
    }

    worker.join();
    audioThread.join();
    copperhaze::test::runPendingMessages();

    std::cout << iterations << " save/restore rounds (" << checkedIterations << " without a user action beside them), "
              << blocks << " blocks" << std::endl;

    EXPECT_EQ (mismatches, 0) << firstMismatch;
    EXPECT_GE (iterations, minIterations);
    EXPECT_FALSE (quietBroken) << "a user action ran in a round that asked for quiet";
    EXPECT_GE (checkedIterations, iterations / 2);
    EXPECT_FALSE (audioFailed);

    // Afterwards everything still works on the message thread: a restore on another thread has
    // the message thread clear the history (a user action after the worker's last restore may
    // have recorded one), and a switch records again.
    processor.switchToBState();
    std::thread ([&processor] {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }).join();
    copperhaze::test::runPendingMessages();
    EXPECT_FALSE (processor.canUndo());
    processor.switchToBState();
    EXPECT_TRUE (processor.canUndo());
}
