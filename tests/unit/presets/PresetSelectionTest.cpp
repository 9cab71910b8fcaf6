// Finding, loading and selecting presets, the modified mark, and the combo box's two lists.
#include "tests/unit/presets/PresetManagerTestSupport.h"

#include <thread>

using namespace copperhaze::test;
using cmn::PluginPresetManager;

using PresetSelection = PresetManagerFixture;

namespace
{
/** Counts the change messages of a broadcaster. */
struct ChangeCounter : juce::ChangeListener
{
    // Registers on construction and unregisters on destruction, so the broadcaster must outlive
    // the counter. JUCE merges change messages that are still waiting, so the count is of
    // callbacks delivered, not of sends.
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};
}

// Ids follow the name order on disk, while both lists follow the sorted tree. User/u is numbered 4
// before a (5) and unnamed (6), yet it is shown last. The expected texts therefore have ids out of
// order, and that is intended.
TEST_F (PresetSelection, TheComboListsEveryPresetAndTheMenuNestsFactoryFolders)
{
    // Listed by name: Amp (Sub/y, x), Bass (empty), Deep (only an empty folder), Empty, User (u),
    // a, unnamed; numbered depth first in that order.
    writeNamedPreset ("Amp/Sub/y.cz_preset", "Y");
    writeNamedPreset ("Amp/x.cz_preset", "X");
    // A folder with nothing in it appears in neither list.
    folder.getChildFile ("Bass").createDirectory();
    // Deep has a child folder but no preset. The combo list still gives it a heading, while the
    // menu leaves it out, and Empty2 shows up in neither.
    folder.getChildFile ("Deep/Empty2").createDirectory();
    writeNamedPreset ("User/u.cz_preset", "U");
    writeNamedPreset ("a.cz_preset", "A");
    // This preset carries no name of its own, so both lists show the placeholder text with its id.
    writePreset ("unnamed.cz_preset");

    makeManager();

    EXPECT_EQ (comboList(), juce::StringArray ({ "default=1", "[Amp]", "[Sub]", "Y=2", "X=3", "[Deep]", "A=5",
                                                 "(Unnamed preset)=6", "[User]", "U=4" }));
    combo->rebuildPresetMenu();
    // The menu nests Amp and Sub as submenus, but puts the user presets flat after a separator
    // instead of in a submenu.
    EXPECT_EQ (describeMenu (combo->presetMenu),
               "default=1, Amp>{Sub>{Y=2}, X=3}, A=5, (Unnamed preset)=6, ---, U=4");
    EXPECT_EQ (combo->getSelectedId(), 1);
    EXPECT_EQ (combo->getText(), "default");
}

TEST_F (PresetSelection, OnlyTheDefaultPresetMakesAOneItemMenu)
{
    makeManager();
    EXPECT_EQ (comboList(), juce::StringArray ({ "default=1" }));
    combo->rebuildPresetMenu();
    EXPECT_EQ (describeMenu (combo->presetMenu), "default=1");
}

// One preset is looked up in three ways against a list of two items: the default with id 1 and
// Lead with id 2. Each finder returns whether it found something and fills the info passed in.
TEST_F (PresetSelection, FindersTakeUidItemIdAndFile)
{
    const auto file = writeNamedPreset ("Amp/Lead.cz_preset", "Lead", "drive=\"0.25\" uid=\"{ABCDEF11-2222-3333-4444-555555555555}\"");
    auto& m = makeManager();
    PluginPresetManager::PresetInfo info;

    ASSERT_TRUE (m.findPresetByItemId (1, info));
    EXPECT_EQ (info.name, "default");
    EXPECT_EQ (info.uid, juce::String (cmn::defaultPresetUid));
    EXPECT_FALSE (info.isUser);
    // The default preset does not come from disk, so its file is the empty File.
    EXPECT_EQ (info.file, juce::File());

    ASSERT_TRUE (m.findPresetByUid ("{ABCDEF11-2222-3333-4444-555555555555}", info));
    EXPECT_EQ (info.itemId, 2);
    EXPECT_EQ (info.file, file);
    ASSERT_TRUE (m.findPresetByFile (file, info));
    EXPECT_EQ (info.name, "Lead");

    // Bad input finds nothing.
    EXPECT_FALSE (m.findPresetByItemId (0, info));
    // Two items exist, so 3 is the first id past the end, as 0 is the last one before the start.
    EXPECT_FALSE (m.findPresetByItemId (3, info));
    EXPECT_FALSE (m.findPresetByUid ({}, info));
    // Uids compare by exact text. The letters ABCDEF in this one make the lower-case form a
    // different string.
    EXPECT_FALSE (m.findPresetByUid (juce::String ("{ABCDEF11-2222-3333-4444-555555555555}").toLowerCase(), info));
    EXPECT_FALSE (m.findPresetByFile (juce::File(), info));
    EXPECT_FALSE (m.findPresetByFile (folder.getChildFile ("Amp"), info));

#if ! JUCE_WINDOWS
    // Paths compare exactly where the file system does.
    EXPECT_FALSE (m.findPresetByFile (folder.getChildFile ("amp/lead.cz_preset"), info));
#endif

    // A file deleted since the last refresh is not found, though the tree still lists it.
    ASSERT_TRUE (file.deleteFile());
    EXPECT_FALSE (m.findPresetByFile (file, info));
    EXPECT_TRUE (m.findPresetByItemId (2, info));
}

TEST_F (PresetSelection, SelectingLoadsThroughTheComboBox)
{
    const auto file = writeNamedPreset ("Lead.cz_preset", "Lead", "drive=\"0.12\" warmth=\"0.5\"");
    auto& m = makeManager();
    const auto info = presetAt (file);
    // Both broadcasters must exist before the counters are attached. As locals the counters are
    // destroyed before the fixture's members, so they can still unregister.
    ChangeCounter comboChanges (*combo), managerChanges (m);

    m.selectPreset (info.itemId);
    // Change messages arrive through the message loop, so the counts mean nothing until it has
    // run.
    runPendingMessages();

    EXPECT_EQ (processor.getCurrentPresetUid(), info.uid);
    // The value goes from decimal text to a float, and 0.12 has no exact binary form, hence the
    // tolerance.
    EXPECT_NEAR (value ("drive"), 0.12f, 1e-6f);
    EXPECT_NEAR (value ("warmth"), 0.5f, 1e-6f);
    EXPECT_EQ (combo->getSelectedId(), info.itemId);
    EXPECT_EQ (comboChanges.count, 1);
    EXPECT_EQ (managerChanges.count, 1);
    EXPECT_FALSE (m.isCurrentPresetModified());

    // The same item again, unmodified: nothing is loaded.
    m.selectPreset (info.itemId);
    runPendingMessages();
    EXPECT_EQ (comboChanges.count, 1);
    EXPECT_EQ (managerChanges.count, 1);
}

// Runs with and without a combo box, because selecting takes a different route in each case and
// both have to reject a bad id.
TEST_F (PresetSelection, SelectingOutsideTheItemsDoesNothing)
{
    writeNamedPreset ("Lead.cz_preset", "Lead");

    for (const bool withCombo : { true, false })
    {
        SCOPED_TRACE (withCombo ? "with combo box" : "without");
        auto& m = makeManager (withCombo);
        ChangeCounter managerChanges (m);
        // A value set by hand shows whether a rejected id touched the parameters. It must still be
        // 0.9 after all the attempts.
        setValue ("drive", 0.9f);

        // With one file and the default there are two items, so the third entry is 3. The int
        // limits catch unchecked arithmetic, since stepping below the minimum or above the maximum
        // overflows.
        for (const int itemId : { 0, -1, m.getItemCount() + 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        {
            m.selectPreset (itemId);
            EXPECT_FALSE (m.loadPreset (itemId));
        }

        runPendingMessages();
        EXPECT_EQ (managerChanges.count, 0);
        EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));
        EXPECT_NEAR (value ("drive"), 0.9f, 1e-6f);

        if (withCombo)
            EXPECT_EQ (combo->getSelectedId(), 1);
    }
}

TEST_F (PresetSelection, WithoutAComboBoxSelectingLoadsDirectly)
{
    const auto file = writeNamedPreset ("Lead.cz_preset", "Lead", "drive=\"0.12\"");
    auto& m = makeManager (false);

    // No messages are run before the checks: without a combo box the preset has to be loaded by
    // the time this call returns.
    m.selectPreset (presetAt (file).itemId);
    EXPECT_EQ (processor.getCurrentPresetUid(), presetAt (file).uid);
    EXPECT_NEAR (value ("drive"), 0.12f, 1e-6f);
}

// JUCE's ComboBox reports no change when it is given the id it already shows. Selecting must
// therefore also look at the processor's current uid, or choosing Lead here would do nothing.
TEST_F (PresetSelection, ChoosingTheShownPresetWhileAnotherUidIsCurrentLoadsIt)
{
    const auto file = writeNamedPreset ("Lead.cz_preset", "Lead", "drive=\"0.12\"");
    auto& m = makeManager();
    const auto info = presetAt (file);
    m.selectPreset (info.itemId);
    runPendingMessages();

    // A state from elsewhere: its uid names no preset, and the combo box keeps showing Lead.
    processor.setCurrentPresetUid ("{00000000-0000-0000-0000-00000000BEEF}");
    setValue ("drive", 0.9f);
    runPendingMessages();
    ASSERT_EQ (combo->getSelectedId(), info.itemId);
    // Drive was moved to 0.9, but the current uid names no listed preset, so there is nothing to
    // compare with and the state does not count as modified.
    EXPECT_FALSE (m.isCurrentPresetModified());

    m.selectPreset (info.itemId);
    runPendingMessages();
    EXPECT_EQ (processor.getCurrentPresetUid(), info.uid);
    EXPECT_NEAR (value ("drive"), 0.12f, 1e-6f);
}

// The manager's answer and the combo box's mark are checked apart: the first is up to date at
// once, the second only after the message loop has run.
TEST_F (PresetSelection, TheModifiedMarkFollowsAMoveAndItsUndo)
{
    const auto file = writeNamedPreset ("Lead.cz_preset", "Lead", "drive=\"0.25\"");
    auto& m = makeManager();
    ASSERT_TRUE (m.loadPreset (presetAt (file).itemId));
    runPendingMessages();
    EXPECT_FALSE (combo->presetModified);

    // The gesture brackets the change so that it forms one step for the undo and redo below.
    processor.beginParameterGesture ("drive");
    setValue ("drive", 0.75f);
    processor.endParameterGesture ("drive");

    EXPECT_TRUE (m.isCurrentPresetModified());
    EXPECT_TRUE (m.isCurrentPresetUser() == false);
    EXPECT_FALSE (combo->presetModified); // not before the asynchronous update
    runPendingMessages();
    EXPECT_TRUE (combo->presetModified);

    // Undo brings drive back to 0.25, the value in the file. The mark clears because the state
    // matches the preset again, not because a preset was loaded.
    ASSERT_TRUE (processor.undo());
    EXPECT_FALSE (m.isCurrentPresetModified());
    runPendingMessages();
    EXPECT_FALSE (combo->presetModified);

    ASSERT_TRUE (processor.redo());
    runPendingMessages();
    EXPECT_TRUE (combo->presetModified);
}

TEST_F (PresetSelection, AnAutomationMoveOnAnotherThreadMarksTheComboToo)
{
    writeNamedPreset ("Lead.cz_preset", "Lead", "drive=\"0.25\"");
    auto& m = makeManager();
    ASSERT_TRUE (m.loadPreset (2));
    runPendingMessages();

    std::thread host ([this] { setValue ("drive", 0.8f); });
    // Joining first means the value is already set when the wait begins. What is left is the
    // hand-over to the message thread, which the pump waits for within a limit.
    host.join();

    EXPECT_TRUE (pumpMessagesUntil ([this] { return combo->presetModified; }, 5000));
}

TEST_F (PresetSelection, LoadingTheDefaultRestoresTheDefaultState)
{
    writeNamedPreset ("Lead.cz_preset", "Lead", "drive=\"0.12\" warmth=\"0.0\" level=\"0.0\" bypass=\"1\"");
    auto& m = makeManager();
    // Copied before any preset is loaded, as the fixed reference for the comparison below.
    const auto defaults = *processor.getDefaultStateXml();

    ASSERT_TRUE (m.loadPreset (2));
    // Lead does not set in_level, so this change shows that loading the default resets values the
    // previous preset never touched.
    setValue ("in_level", 0.1f);

    ASSERT_TRUE (m.loadPreset (1));
    EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));
    EXPECT_TRUE (processor.isStateEqualToXml (defaults));
    EXPECT_FALSE (m.isCurrentPresetModified());

    // Checks the parameters against their own defaults, independently of the state XML. Parameters
    // without an id are skipped by the cast.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1e-6f) << withId->paramID;
}

TEST_F (PresetSelection, LoadingLeavesTheUndoHistoryAsItWas)
{
    writeNamedPreset ("Lead.cz_preset", "Lead", "drive=\"0.12\" warmth=\"0.5\"");
    auto& m = makeManager();
    auto& undo = processor.getUndoManager();

    // One gesture gives the history exactly one step, which the loads below must neither add to,
    // rename nor remove.
    processor.beginParameterGesture ("warmth");
    setValue ("warmth", 0.9f);
    processor.endParameterGesture ("warmth");
    const auto description = undo.getUndoDescription();
    const auto actions = undo.getNumActionsInCurrentTransaction();
    ASSERT_TRUE (undo.canUndo());

    // Goes to the file's preset, to the default and back. Ending on 2 leaves drive at 0.12 for the
    // check after the undo.
    for (const int itemId : { 2, 1, 2 })
    {
        ASSERT_TRUE (m.loadPreset (itemId));
        runPendingMessages();
        EXPECT_EQ (undo.getUndoDescription(), description);
        EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), actions);
        EXPECT_FALSE (undo.canRedo());
    }

    // Undo takes back the user's own move, nothing of the load: drive stays as loaded.
    ASSERT_TRUE (processor.undo());
    EXPECT_NEAR (value ("drive"), 0.12f, 1e-6f);
    // The single step is used up. Had a load added one, something would still be left to undo.
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (PresetSelection, PreviousAndNextStepThroughItemIds)
{
    writeNamedPreset ("a.cz_preset", "A");
    writeNamedPreset ("b.cz_preset", "B");
    auto& m = makeManager();
    ASSERT_EQ (m.getItemCount(), 3);

    EXPECT_FALSE (m.hasPreviousPreset());
    EXPECT_TRUE (m.hasNextPreset());
    // At the first item this does nothing; the selection does not wrap round to the last.
    m.selectPreviousPreset();
    runPendingMessages();
    EXPECT_EQ (combo->getSelectedId(), 1);

    // From item 1 the steps reach 2 and 3, and the third stays at 3 because there is no next item.
    const int expectedIds[] = { 2, 3, 3 };

    for (const int expected : expectedIds)
    {
        m.selectNextPreset();
        runPendingMessages();
        EXPECT_EQ (combo->getSelectedId(), expected);
        PluginPresetManager::PresetInfo info;
        ASSERT_TRUE (m.findPresetByItemId (expected, info));
        EXPECT_EQ (processor.getCurrentPresetUid(), info.uid);
    }

    EXPECT_TRUE (m.hasPreviousPreset());
    EXPECT_FALSE (m.hasNextPreset());
    m.selectPreviousPreset();
    runPendingMessages();
    EXPECT_EQ (combo->getSelectedId(), 2);

    m.selectDefaultPreset();
    runPendingMessages();
    EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));

    // Without a current preset neither moves.
    processor.setCurrentPresetUid ("{00000000-0000-0000-0000-00000000BEEF}");
    EXPECT_FALSE (m.hasPreviousPreset());
    EXPECT_FALSE (m.hasNextPreset());
    m.selectNextPreset();
    m.selectPreviousPreset();
    runPendingMessages();
    // The unknown uid is kept: stepping does not fall back to the default preset.
    EXPECT_EQ (processor.getCurrentPresetUid(), "{00000000-0000-0000-0000-00000000BEEF}");
}

TEST_F (PresetSelection, AnABSwitchMovesTheSelectionToTheRestoredPreset)
{
    writeNamedPreset ("a.cz_preset", "A", "drive=\"0.12\"");
    auto& m = makeManager();

    // Slot A holds the default preset; B gets preset 2 and the switch back restores the default.
    ASSERT_TRUE (processor.switchToBState());
    ASSERT_TRUE (m.loadPreset (2));
    runPendingMessages();
    EXPECT_EQ (combo->getSelectedId(), 2);
    // The manager is not asked to select anything here. The combo box has to follow the uid that
    // comes back with the slot's state.
    ASSERT_TRUE (processor.switchToAState());
    runPendingMessages();

    EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));
    EXPECT_EQ (combo->getSelectedId(), 1);
}

// The combo box and the processor outlive the manager here, so every callback it registered with
// them must be gone, or the calls below would reach a destroyed object.
TEST_F (PresetSelection, TheManagerLetsGoOfTheComboBoxAndTheProcessor)
{
    writeNamedPreset ("a.cz_preset", "A");
    makeManager();
    manager.reset();

    // No listener of a destroyed manager is reached any more.
    setValue ("drive", 0.3f);
    processor.getUndoManager().beginNewTransaction();
    processor.sendActionMessage ("ABSC");
    runPendingMessages();
    EXPECT_EQ (combo->onChange, nullptr);
    // Notifying synchronously would run a leftover callback inside this call, and the uid check
    // below would show its load.
    combo->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));
}
