// A preset file dropped while a preset question is open waits, and the answer acts on the
// preset chosen when it was asked, whatever the list became meanwhile.
#include "tests/gui/presets/PresetDialogsTestSupport.h"

using namespace copperhaze::test;

using PresetDropWhileAsked = PresetDialogsFixture;

TEST_F (PresetDropWhileAsked, DropsWaitAndTheAnswerGoesToTheChosenPreset)
{
    writePreset ("User/m.cz_preset", "drive=\"0.3\" is_user=\"1\" preset_name=\"Target\"");
    manager->refresh();
    waitForPresetList (*manager);
    Manager::PresetInfo target;
    ASSERT_TRUE (manager->findPresetByFile (folder.getChildFile ("User/m.cz_preset"), target));
    processor.parameters.getParameter ("drive")->setValueNotifyingHost (0.9f);

    auto* prompt = showSaveChangesPrompt (target.itemId, true);

    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dropped").getNonexistentSibling();
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const auto dropped = outside.getChildFile ("a.cz_preset");
    ASSERT_TRUE (dropped.replaceWithText ("<Verkano-CopperhazeEx drive=\"0.5\" preset_name=\"Aaa\"/>"));

    EXPECT_FALSE (manager->isInterestedInFiles ({ dropped.getFullPathName() }));
    manager->filesDropped ({ dropped.getFullPathName() }, 0, 0);
    EXPECT_FALSE (folder.getChildFile ("User/Aaa.cz_preset").exists());

    // The list changes under the question all the same (the folder read again): the answer
    // still goes to the preset chosen.
    writePreset ("User/a.cz_preset", "drive=\"0.1\" is_user=\"1\" preset_name=\"Before\"");
    manager->refresh();
    waitForPresetList (*manager);
    Manager::PresetInfo moved;
    ASSERT_TRUE (manager->findPresetByUid (target.uid, moved));
    ASSERT_NE (moved.itemId, target.itemId);

    click (prompt->getNoButton());
    ASSERT_TRUE (overlayClosed());
    ASSERT_TRUE (pumpUntil ([this, &target] { return processor.getCurrentPresetUid() == target.uid; }, 3000));
    EXPECT_NEAR (processor.parameters.getParameter ("drive")->getValue(), 0.3f, 1e-6f);

    // With the question gone, drops are taken again.
    EXPECT_TRUE (manager->isInterestedInFiles ({ dropped.getFullPathName() }));
    outside.deleteRecursively();
}
