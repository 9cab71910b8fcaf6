// Who may touch the undo history, and what reaches the sound without the message thread: host
// automation never enters the history, editor gestures do (one transaction each), a restore on a
// host's worker thread leaves the history to the message thread, and restored values are heard
// from the first block after preparing even when no message is ever delivered.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/unit/processor/ProbeProcessor.h"
#include "tests/unit/state/StateTestSupport.h"

using namespace copperhaze::test;

using UndoAndRestoreThreads = ProcessorStateFixture;

TEST_F (UndoAndRestoreThreads, HostAutomationNeverEntersTheUndoHistory)
{
    // From this thread and from another, as hosts do; saving flushes the values into the tree.
    for (int i = 0; i < 50; ++i)
    {
        set ("drive", (float) (i % 10) / 10.0f);
        save (processor);
    }

    std::thread host ([this] {
        for (int i = 0; i < 50; ++i)
        {
            set ("level", (float) (i % 7) / 7.0f);
            save (processor);
        }
    });
    host.join();
    runPendingMessages();

    EXPECT_FALSE (processor.canUndo());
    EXPECT_EQ (processor.getUndoManager().getNumActionsInCurrentTransaction(), 0);
}

TEST_F (UndoAndRestoreThreads, EachEditorGestureIsOneUndoableTransaction)
{
    set ("drive", 0.2f);

    // A drag: many values, one gesture.
    processor.beginParameterGesture ("drive");
    for (int i = 1; i <= 10; ++i)
        set ("drive", 0.2f + 0.05f * (float) i);
    processor.endParameterGesture ("drive");

    // A click that changes nothing records nothing.
    processor.beginParameterGesture ("level");
    processor.endParameterGesture ("level");

    processor.beginParameterGesture ("warmth");
    set ("warmth", 0.9f);
    processor.endParameterGesture ("warmth");

    ASSERT_TRUE (processor.canUndo());
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Warmth");

    ASSERT_TRUE (processor.undo());
    EXPECT_FLOAT_EQ (value ("warmth"), 0.5f);
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Drive");

    ASSERT_TRUE (processor.undo());
    EXPECT_FLOAT_EQ (value ("drive"), 0.2f);
    EXPECT_FALSE (processor.canUndo());

    ASSERT_TRUE (processor.redo());
    EXPECT_FLOAT_EQ (value ("drive"), 0.7f);
}

TEST_F (UndoAndRestoreThreads, ARestoreOnAnotherThreadHasTheMessageThreadClearTheHistory)
{
    const auto chunk = save (processor);
    processor.switchToBState();
    ASSERT_TRUE (processor.canUndo());

    std::thread host ([&] { restore (processor, chunk); });
    host.join();

    // The worker left the undo manager alone; the message thread clears it on its next turn.
    EXPECT_TRUE (processor.canUndo());
    runPendingMessages();
    EXPECT_FALSE (processor.canUndo());
}

TEST_F (UndoAndRestoreThreads, WritesAndRestoresRacingOnOneParameterLeaveStatesThatHoldTheValueInEffect)
{
    // A host's automation, a user's knob and a host's restore may reach one parameter at the
    // same moment. Whichever value wins, a save then holds that value, and a restore brings back
    // what was saved even when the parameter holds something else meanwhile.
    constexpr int rounds = 200, writesPerThread = 200;
    const char* const ids[] = { "bypass", "drive" };

    juce::MemoryBlock chunks[2];

    for (int i = 0; i < 2; ++i)
    {
        for (auto* id : ids)
            set (id, (float) i);

        chunks[i] = save (processor);
    }

    int wrong = 0;
    std::string firstWrong;

    const auto expectHeld = [&] (const juce::MemoryBlock& chunk, const char* what) {
        const auto state = parse (chunk);
        ASSERT_NE (state, nullptr);

        for (auto* id : ids)
        {
            const auto* saved = state->getChildByName ("params")->getChildByAttribute ("id", id);
            ASSERT_NE (saved, nullptr) << id;
            const auto inEffect = parameter (processor, id).convertFrom0to1 (value (id));

            if (saved->getDoubleAttribute ("value") != (double) inEffect && wrong++ == 0)
                firstWrong = std::string (what) + ": " + id + " " + saved->getStringAttribute ("value").toStdString() + " in the state, " + std::to_string (inEffect) + " in effect";
        }
    };

    for (int round = 0; round < rounds; ++round)
    {
        std::atomic<int> ready { 0 };

        const auto startTogether = [&ready] {
            ++ready;

            while (ready < 2)
                std::this_thread::yield();
        };

        // Odd rounds race a restore against the writes, even rounds two writers.
        std::thread host ([&] {
            startTogether();

            for (int i = 0; i < writesPerThread; ++i)
            {
                if (round % 2 != 0)
                    restore (processor, chunks[i % 2]);
                else
                    for (auto* id : ids)
                        set (id, (float) (i % 2));
            }
        });

        startTogether();

        for (int i = 0; i < writesPerThread; ++i)
            for (auto* id : ids)
                set (id, (float) ((i + 1) % 2));

        host.join();

        const auto chunk = save (processor);
        expectHeld (chunk, "saved");

        for (auto* id : ids)
            set (id, value (id) > 0.5f ? 0.0f : 1.0f);

        restore (processor, chunk);
        expectHeld (chunk, "restored");
    }

    EXPECT_EQ (wrong, 0) << firstWrong;
}

TEST (RestoreWithoutMessages, RestoredValuesAreHeardFromTheFirstSampleAfterPreparing)
{
    // Level 0 and Output 0 give exact silence; no message is delivered between the restore and
    // the end of the render.
    juce::MemoryBlock project;
    {
        ProbeProcessor source;
        source.setRaw ("level", 0.0f);
        source.setRaw ("out_level", 0.0f);
        source.getStateInformation (project);
    }

    ProbeProcessor processor;
    processor.setStateInformation (project.getData(), (int) project.getSize());
    processor.prepareStereo (48000.0, 512);

    const auto output = processor.run (makeNoise (2, 512 * 40, 0.5f, 6), 512);
    EXPECT_EQ (output.getMagnitude (0, output.getNumSamples()), 0.0f);
}

TEST (RestoreWithoutMessages, AutomationBetweenBlocksIsFollowedWithoutTheMessageThread)
{
    // Automation from a host's thread between blocks: the ramp starts in the next block and
    // ends 50 ms later, whether or not the message thread ever runs.
    ProbeProcessor processor;
    processor.prepareStereo (48000.0, 480);

    const auto noise = makeNoise (2, 480, 0.5f, 2);
    juce::AudioBuffer<float> block;

    for (int i = 0; i < 4; ++i)
    {
        block.makeCopyOf (noise);
        processor.process (block);
    }

    std::thread host ([&] { processor.parameters.getParameter ("out_level")->setValueNotifyingHost (0.0f); });
    host.join();

    // 2400 samples of ramp are five blocks of 480.
    for (int i = 0; i < 5; ++i)
    {
        block.makeCopyOf (noise);
        processor.process (block);
        EXPECT_GT (block.getMagnitude (0, 480), 0.0f) << "block " << i << " still ramps";
    }

    block.makeCopyOf (noise);
    processor.process (block);
    EXPECT_EQ (block.getMagnitude (0, 480), 0.0f);
}
