// The preset list read in the background: an editor opens on the default preset and the current
// preset's name, the list follows when the scan is done, and neither a closed editor nor a Save
// As or delete meanwhile can lose a preset, show one twice, or touch a freed manager.
#include "tests/unit/presets/PresetManagerTestSupport.h"

#include <map>

using namespace copperhaze::test;

namespace
{
/** Long enough for the scan of a small folder to have finished and posted its list, so that
    the list is waiting in the message queue when the test acts. */
constexpr int scanDoneMs = 400;

/** Every preset file in the folder, once each, as the list must show them. */
std::map<juce::String, int> filesOnDisk (const juce::File& folder)
{
    std::map<juce::String, int> counts;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.cz_preset"))
        ++counts[entry.getFile().getRelativePathFrom (folder).replaceCharacter ('\\', '/')];

    return counts;
}

class PresetBackgroundScanFolder : public PresetManagerFixture
{
protected:
    /** How often each preset file is listed in the tree, by its path relative to the folder. */
    static std::map<juce::String, int> listedFiles (const juce::XmlElement& tree, const juce::File& folder)
    {
        std::map<juce::String, int> counts;

        for (auto* preset : presetsOf (tree))
            if (const auto path = preset->getStringAttribute ("preset_file"); path.isNotEmpty())
                ++counts[juce::File (path).getRelativePathFrom (folder).replaceCharacter ('\\', '/')];

        return counts;
    }

    /** count presets in three groups, plus the user preset User/Mine. */
    void writeFolder (int count)
    {
        for (int i = 0; i < count; ++i)
            writeNamedPreset ("Group " + juce::String (i % 3) + "/P" + juce::String (i) + ".cz_preset", "P" + juce::String (i));

        // As the product saves a user preset: every parameter, so that loading it leaves
        // nothing modified.
        auto element = cmn::PluginPresetManager::createPresetXml (processor, "{00000000-0000-4000-8000-00000000000A}", "Mine");
        element.setAttribute ("is_user", "1");
        mine = folder.getChildFile ("User/Mine.cz_preset");
        ASSERT_TRUE (mine.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (element.writeTo (mine));
    }

    /** A manager as an editor opening makes it, before any message has run. */
    cmn::PluginPresetManager& openWithoutWaiting()
    {
        manager.reset();
        combo = std::make_unique<cmn::PluginPresetCombo> (&editor);
        editor.addAndMakeVisible (*combo);
        manager = std::make_unique<cmn::PluginPresetManager> (processor, combo.get());
        return *manager;
    }

    void expectEveryFileOnce()
    {
        EXPECT_EQ (listedFiles (manager->getPresetTree(), folder), filesOnDisk (folder));
        EXPECT_EQ (manager->getItemCount(), (int) filesOnDisk (folder).size() + 1);
    }

    juce::File mine;
};

TEST_F (PresetBackgroundScanFolder, AnEditorOpensOnTheDefaultPresetAndTheRememberedNameAndTheListFollows)
{
    ASSERT_NO_FATAL_FAILURE (writeFolder (30));

    // First opening: the name is not known yet, the list is not read yet.
    auto& first = openWithoutWaiting();
    EXPECT_TRUE (first.isScanning());
    EXPECT_EQ (first.getItemCount(), 1);
    EXPECT_EQ (combo->getText(), "default");

    // Next and Previous, Save and Delete act on nothing they cannot see.
    first.selectNextPreset();
    first.selectPreviousPreset();
    EXPECT_FALSE (first.hasNextPreset());
    EXPECT_FALSE (first.savePreset());
    EXPECT_EQ (processor.getCurrentPresetUid(), cmn::defaultPresetUid);

    ASSERT_NO_FATAL_FAILURE (waitForPresetList (first));
    expectEveryFileOnce();
    EXPECT_TRUE (first.hasNextPreset());

    cmn::PresetInfo mineInfo;
    ASSERT_TRUE (first.findPresetByFile (mine, mineInfo));
    ASSERT_TRUE (first.loadPreset (mineInfo.itemId));
    runPendingMessages();

    // The editor closes and opens again: the combo box names the current preset at once, from
    // the processor, and selects it when the list arrives.
    auto& second = openWithoutWaiting();
    EXPECT_TRUE (second.isScanning());
    EXPECT_EQ (second.getItemCount(), 1);
    EXPECT_EQ (combo->getText(), "Mine");
    EXPECT_FALSE (second.isCurrentPresetModified());
    EXPECT_FALSE (second.isCurrentPresetUser()); // not listed yet: Delete and Save stay off
    second.deleteCurrentPreset();
    EXPECT_TRUE (mine.existsAsFile());

    ASSERT_NO_FATAL_FAILURE (waitForPresetList (second));
    runPendingMessages();
    expectEveryFileOnce();
    EXPECT_EQ (combo->getText(), "Mine");
    EXPECT_EQ (combo->getSelectedId(), mineInfo.itemId);
    EXPECT_TRUE (second.isCurrentPresetUser());
    EXPECT_FALSE (second.isCurrentPresetModified());
}

TEST_F (PresetBackgroundScanFolder, ASecondInstanceOpeningDuringTheFirstOnesScanGetsTheWholeListToo)
{
    ASSERT_NO_FATAL_FAILURE (writeFolder (60));

    CopperhazeProcessor otherProcessor;
    cmn::PluginPresetCombo otherCombo (&editor);
    editor.addAndMakeVisible (otherCombo);

    auto& first = openWithoutWaiting();
    cmn::PluginPresetManager other (otherProcessor, &otherCombo);
    EXPECT_TRUE (first.isScanning());
    EXPECT_TRUE (other.isScanning());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! first.isScanning() && ! other.isScanning(); }));
    expectEveryFileOnce();
    EXPECT_EQ (listedFiles (other.getPresetTree(), folder), filesOnDisk (folder));
    EXPECT_EQ (otherCombo.getNumItems(), combo->getNumItems());
    editor.removeChildComponent (&otherCombo);
}

TEST_F (PresetBackgroundScanFolder, AnEditorClosedDuringTheScanOrWithItsListOnTheWayDropsTheList)
{
    ASSERT_NO_FATAL_FAILURE (writeFolder (300));

    struct Case
    {
        const char* name;
        int waitBeforeClosingMs;
    };

    for (const auto& c : { Case { "closed while the scan runs", 0 }, Case { "closed with the list posted", scanDoneMs } })
    {
        SCOPED_TRACE (c.name);
        openWithoutWaiting();
        juce::Thread::sleep (c.waitBeforeClosingMs);

        // The list that arrives now would land in a freed manager and a freed combo box.
        manager.reset();
        combo.reset();
        pumpMessagesFor (c.waitBeforeClosingMs + 100);

        // The next editor gets its own list, whole.
        makeManager();
        expectEveryFileOnce();
    }
}

TEST_F (PresetBackgroundScanFolder, SaveAsAndDeleteDuringAScanKeepTheirFilesAndTheScannedList)
{
    ASSERT_NO_FATAL_FAILURE (writeFolder (40));

    struct Case
    {
        const char* name;
        int waitBeforeActingMs; // 0: before the scan lists the folder, most likely
    };

    for (const auto& c : { Case { "at once", 0 }, Case { "with the scanned list posted", scanDoneMs } })
    {
        SCOPED_TRACE (c.name);

        // At an editor's opening.
        auto& opened = openWithoutWaiting();
        juce::Thread::sleep (c.waitBeforeActingMs);
        const auto name = juce::String ("Fresh ") + juce::String (c.waitBeforeActingMs);
        ASSERT_TRUE (opened.savePresetWithName (name));
        const auto freshUid = processor.getCurrentPresetUid();
        const auto fresh = folder.getChildFile ("User/" + name + ".cz_preset");
        ASSERT_TRUE (fresh.existsAsFile());
        EXPECT_EQ (combo->getText(), name);

        ASSERT_NO_FATAL_FAILURE (waitForPresetList (opened));
        expectEveryFileOnce();
        EXPECT_EQ (listedFiles (opened.getPresetTree(), folder)["User/" + name + ".cz_preset"], 1);
        EXPECT_EQ (processor.getCurrentPresetUid(), freshUid);
        EXPECT_EQ (combo->getText(), name);
        EXPECT_EQ (comboList().joinIntoString ("|").indexOf (name + "="), comboList().joinIntoString ("|").lastIndexOf (name + "="));

        // During a refresh of a full list: the deleted file must not come back with it.
        const auto doomed = folder.getChildFile ("User/Doomed.cz_preset");
        ASSERT_TRUE (opened.savePresetWithName ("Doomed"));
        ASSERT_NO_FATAL_FAILURE (waitForPresetList (opened));
        opened.refresh();
        juce::Thread::sleep (c.waitBeforeActingMs);
        ASSERT_TRUE (opened.deletePreset (processor.getCurrentPresetUid()));
        EXPECT_FALSE (doomed.existsAsFile());
        ASSERT_TRUE (opened.savePresetWithName ("Kept " + name));

        ASSERT_NO_FATAL_FAILURE (waitForPresetList (opened));
        expectEveryFileOnce();
        EXPECT_EQ (listedFiles (opened.getPresetTree(), folder).count ("User/Doomed.cz_preset"), 0u);
        EXPECT_EQ (listedFiles (opened.getPresetTree(), folder)["User/Kept " + name + ".cz_preset"], 1);
    }
}
} // namespace
