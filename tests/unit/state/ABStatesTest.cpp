// The A/B slots and their undoable switch and copy actions.
#include "tests/unit/state/StateTestSupport.h"

#include "cmn/core/PresetFiles.h"

#include <atomic>
#include <thread>

using namespace copperhaze::test;

namespace
{
/** The processor's messages apart from the slot notices, which it sends after every update
    that may have changed the slots; those are counted. */
struct ActionRecorder : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override
    {
        if (message == cmn::PluginProcessor::abSlotsChangedMessage)
            ++slotNotices;
        else
            messages.add (message);
    }

    juce::StringArray messages;
    int slotNotices = 0;
};
}

class ABStates : public ProcessorStateFixture
{
protected:
    void SetUp() override
    {
        ProcessorStateFixture::SetUp();
        processor.addActionListener (&recorder);
    }

    void TearDown() override
    {
        processor.removeActionListener (&recorder);
    }

    ActionRecorder recorder;
};

TEST_F (ABStates, SwitchLoadsTheOtherSlotAndUndoComesBack)
{
    set ("drive", 0.2f);
    set ("warmth", 0.7f);
    runPendingMessages();

    ASSERT_TRUE (processor.switchToBState());
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "b_state");
    EXPECT_EQ (processor.getCurrentABState(), 1);
    // Slot B still holds the default state.
    EXPECT_FLOAT_EQ (value ("drive"), 0.5f);
    EXPECT_FLOAT_EQ (value ("warmth"), 0.5f);
    // The state left behind went into slot A, under the tag "ab_state".
    EXPECT_EQ (processor.getABSlot (0).getTagName(), "ab_state");
    EXPECT_DOUBLE_EQ (processor.getABSlot (0).getDoubleAttribute ("drive"), (double) 0.2f);

    runPendingMessages();
    EXPECT_EQ (recorder.messages, juce::StringArray ("ABSC"));

    ASSERT_TRUE (processor.undo());
    EXPECT_EQ (processor.getCurrentABState(), 0);
    EXPECT_FLOAT_EQ (value ("drive"), 0.2f);
    EXPECT_FLOAT_EQ (value ("warmth"), 0.7f);

    ASSERT_TRUE (processor.redo());
    EXPECT_EQ (processor.getCurrentABState(), 1);
    EXPECT_FLOAT_EQ (value ("drive"), 0.5f);

    runPendingMessages();
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "ABSC", "ABSC", "ABSC" }));
}

TEST_F (ABStates, EditsAndRestoresTellTheSlotsMayHaveChangedOncePerUpdate)
{
    // Two edits before the message thread runs: one update, one notice.
    set ("drive", 0.2f);
    set ("warmth", 0.7f);
    runPendingMessages();
    EXPECT_EQ (recorder.slotNotices, 1);

    // A host thread's automation reaches the slot through the polled update, and so does the notice.
    std::thread host ([this] { set ("level", 0.3f); });
    host.join();
    EXPECT_TRUE (pumpMessagesUntil ([this] { return recorder.slotNotices == 2; }, 5000)) << recorder.slotNotices;

    // A restore that moves no parameter still replaces the slots: a notice too.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return recorder.slotNotices == 3; }, 5000)) << recorder.slotNotices;

    // Nothing changed: nothing more.
    pumpMessagesFor (100);
    EXPECT_EQ (recorder.slotNotices, 3);
}

TEST_F (ABStates, SwitchingBackAndForthKeepsEachSlotsEdits)
{
    set ("level", 0.1f);
    runPendingMessages();
    processor.switchToBState();
    runPendingMessages();

    set ("level", 0.9f);
    runPendingMessages();
    // The edit reaches the active slot once the update has run; the other slot keeps its own.
    EXPECT_DOUBLE_EQ (processor.getABSlot (1).getDoubleAttribute ("level"), (double) 0.9f);
    EXPECT_DOUBLE_EQ (processor.getABSlot (0).getDoubleAttribute ("level"), (double) 0.1f);

    processor.switchToAState();
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "a_state");
    EXPECT_EQ (processor.getCurrentABState(), 0);
    EXPECT_FLOAT_EQ (value ("level"), 0.1f);

    processor.switchToBState();
    EXPECT_FLOAT_EQ (value ("level"), 0.9f);
}

TEST_F (ABStates, SyncCopiesTheCurrentStateOntoTheOtherSlotAndUndoPutsItBack)
{
    set ("extra_heat", 0.4f);
    runPendingMessages();
    EXPECT_FALSE (processor.areABStatesEqual());
    const auto slotBBefore = processor.getABSlot (1);

    ASSERT_TRUE (processor.syncABStates());
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "sync_state");
    EXPECT_TRUE (processor.areABStatesEqual());
    EXPECT_DOUBLE_EQ (processor.getABSlot (1).getDoubleAttribute ("extra_heat"), (double) 0.4f);
    EXPECT_EQ (processor.getCurrentABState(), 0);

    ASSERT_TRUE (processor.undo());
    EXPECT_TRUE (processor.getABSlot (1).isEquivalentTo (&slotBBefore, false));
    EXPECT_FLOAT_EQ (value ("extra_heat"), 0.4f);

    // From B, syncing writes slot A.
    processor.switchToBState();
    set ("extra_heat", 0.8f);
    processor.syncABStates();
    EXPECT_DOUBLE_EQ (processor.getABSlot (0).getDoubleAttribute ("extra_heat"), (double) 0.8f);
}

TEST_F (ABStates, SlotEqualityComparesAttributesInAnyOrderButNotTags)
{
    EXPECT_TRUE (processor.areABStatesEqual());

    // A slot left by a switch, or by a closing editor, is tagged "ab_state": still the same state.
    auto renamed = processor.getABSlot (1);
    renamed.setTagName ("ab_state");
    processor.setABSlot (1, renamed);
    EXPECT_TRUE (processor.areABStatesEqual());

    auto changed = renamed;
    changed.setAttribute ("drive", 0.25);
    processor.setABSlot (1, changed);
    EXPECT_FALSE (processor.areABStatesEqual());

    auto withoutOne = renamed;
    withoutOne.removeAttribute ("drive");
    processor.setABSlot (1, withoutOne);
    EXPECT_FALSE (processor.areABStatesEqual());

    // Switching to B and back changes no value, only the tags.
    processor.setABSlot (1, processor.getABSlot (0));
    processor.switchToBState();
    processor.switchToAState();
    runPendingMessages();
    EXPECT_TRUE (processor.areABStatesEqual());

    const auto slotA = processor.getABSlot (0);
    juce::XmlElement reordered (slotA.getTagName());
    for (int i = slotA.getNumAttributes(); --i >= 0;)
        reordered.setAttribute (slotA.getAttributeName (i), slotA.getAttributeValue (i));

    processor.setABSlot (1, reordered);
    EXPECT_TRUE (processor.areABStatesEqual());
}

TEST_F (ABStates, SavingOnAnotherThreadNeverSeesASlotHalfWritten)
{
    // The message thread rewrites the slots, the side values and the uid while a host thread
    // saves. The parameters keep their values throughout: their tree is JUCE's to guard.
    auto state = parse (save (processor));

    for (int i = 0; i < 200; ++i)
    {
        state->getChildElement (2)->setAttribute ("padding" + juce::String (i), "slot A");
        state->getChildElement (3)->setAttribute ("padding" + juce::String (i), "slot B");
    }

    const auto paddedChunk = chunkOf (*state);

    std::atomic<bool> stop { false };
    std::atomic<int> badChunks { 0 }, chunksRead { 0 };

    std::thread host ([&] {
        while (! stop)
        {
            auto saved = parse (save (processor));

            if (saved == nullptr || saved->getNumChildElements() != 4 || ! saved->getChildElement (1)->getStringAttribute ("preset_uid").startsWith ("{") || ! saved->getChildElement (2)->hasAttribute ("drive") || ! saved->getChildElement (3)->hasAttribute ("drive"))
                ++badChunks;

            ++chunksRead;
        }
    });

    for (int i = 0; i < 400 || (chunksRead < 100 && i < 100000); ++i)
    {
        processor.setCurrentPresetUid (cmn::makePresetUid (juce::String (i)));

        switch (i % 4)
        {
            case 0: restore (processor, paddedChunk); break;
            case 1: processor.syncABStates(); break;
            default: processor.getCurrentABState() == 0 ? processor.switchToBState() : processor.switchToAState(); break;
        }

        runPendingMessages();
    }

    stop = true;
    host.join();
    EXPECT_EQ (badChunks, 0);
    EXPECT_GT (chunksRead, 0);
}

TEST_F (ABStates, ASaveBeforeTheMessageThreadsPollHoldsTheValuesInEffectInTheActiveSlot)
{
    // Host automation on another thread, then a save, with no message handled in between: the
    // active slot in the chunk is the parameters' values, and the other slot is left as it was.
    for (const int slot : { 0, 1 })
    {
        SCOPED_TRACE ("active slot " + std::to_string (slot));

        if (processor.getCurrentABState() != slot)
            slot == 0 ? processor.switchToAState() : processor.switchToBState();

        runPendingMessages();
        const auto otherBefore = parse (save (processor))->getChildElement (3 - slot)->getDoubleAttribute ("drive");

        std::thread host ([&] { set ("drive", slot == 0 ? 0.125f : 0.875f); });
        host.join();

        const auto saved = parse (save (processor));
        ASSERT_NE (saved, nullptr);
        EXPECT_DOUBLE_EQ (saved->getChildElement (2 + slot)->getDoubleAttribute ("drive"), (double) value ("drive"));
        EXPECT_NE (saved->getChildElement (2 + slot)->getDoubleAttribute ("drive"), otherBefore);
        EXPECT_DOUBLE_EQ (saved->getChildElement (3 - slot)->getDoubleAttribute ("drive"), otherBefore);
    }
}
