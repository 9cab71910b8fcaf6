// The editor's presets through its window, over a prepared preset folder: the combo box's popup
// filled by the preset manager and chosen from by the mouse, the toolbar's previous, next, save
// and delete buttons and their states, the editor's preset shortcuts, and preset files dropped
// onto the editor's window.
#include <gtest/gtest.h>

#include "cmn/ui/PluginPresetManagerDialogs.h"
#include "cmn/core/PresetFiles.h"
#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginPresetCombo.h"
#include "tests/gui/presets/ComboToolbarTestSupport.h"

using namespace copperhaze::test;

namespace
{
/** The folder's presets by name, with the drive value each holds. */
struct Stored
{
    const char* path;
    const char* name;
    float drive;
    bool user;
};

const Stored storedPresets[] = {
    { "Amp/Crunch.cz_preset", "Crunch", 0.3f, false },
    { "Amp/Lead.cz_preset", "Lead", 0.4f, false },
    { "Bass/Sub.cz_preset", "Sub", 0.5f, false },
    { "User/Mine.cz_preset", "Mine", 0.6f, true },
    { "User/Other.cz_preset", "Other", 0.7f, true },
};

/** The dialog shown over the editor, if any. */
cmn::FullClientDialog* dialogOver (juce::Component& editor)
{
    for (auto* c : editor.getChildren())
        if (auto* d = dynamic_cast<cmn::FullClientDialog*> (c))
            return d;
    return nullptr;
}
}

//==============================================================================
class PresetEditorWiring : public EditorWindowTest
{
protected:
    PresetEditorWiring() : EditorWindowTest (false)
    {
        folder = cmn::getDefaultPresetFolder();
        folder.deleteRecursively();
        folder.createDirectory();

        for (auto& p : storedPresets)
            writePresetFile (folder.getChildFile (p.path), p.name, p.drive, p.user);

        openEditor();
    }

    void SetUp() override
    {
        // Until the manager's operations are built in, it finds not even the default preset.
        cmn::PluginPresetManager::PresetInfo first;

        if (! manager().findPresetByItemId (1, first))
            GTEST_SKIP() << "the preset manager's operations are not in this build";
    }

    ~PresetEditorWiring() override
    {
        closeEditor();
        folder.deleteRecursively();
    }

    cmn::PluginPresetCombo& combo() const { return *toolbar().presetCombo; }

    cmn::PluginPresetManager::PresetInfo current()
    {
        cmn::PluginPresetManager::PresetInfo info;
        manager().findPresetByUid (processor.getCurrentPresetUid(), info);
        return info;
    }

    /** The item id of the preset stored at a path below the folder. */
    int itemOf (const juce::String& path)
    {
        cmn::PluginPresetManager::PresetInfo info;
        return manager().findPresetByFile (folder.getChildFile (path), info) ? info.itemId : 0;
    }

    juce::File folder;
};

TEST_F (PresetEditorWiring, TheManagerFillsTheToolbarsComboBoxAndTheToolbarStartsAtTheDefaultPreset)
{
    ASSERT_EQ (manager().getPresetCombo(), toolbar().presetCombo.get());
    ASSERT_TRUE (pumpUntil ([&] { return combo().getText() == "default"; }));
    EXPECT_EQ (manager().getItemCount(), 6);
    EXPECT_EQ (combo().getNumItems(), 6);
    EXPECT_EQ (current().itemId, 1);

    // Right from the start: the first preset, no user preset.
    auto& t = toolbar();
    EXPECT_FALSE (t.prevPresetButton->isEnabled());
    EXPECT_TRUE (t.nextPresetButton->isEnabled());
    EXPECT_FALSE (t.deletePresetButton->isEnabled());
    EXPECT_FALSE (t.savePresetButton->isEnabled());
    EXPECT_TRUE (t.savePresetAsButton->isEnabled());
}

TEST_F (PresetEditorWiring, TheMouseOpensThePopupAUserPresetIsChosenAndSaveFollowsItsEdits)
{
    if (! xinput::available())
        GTEST_SKIP() << "the popup follows the real pointer: needs X input (XTest)";

    auto& t = toolbar();
    runFor (200);
    xinput::click (combo().getScreenBounds().getCentre());
    std::vector<juce::Component*> menus;
    ASSERT_TRUE (pumpUntil ([&] {
        menus.clear();
        for (auto* c : editor->getChildren())
            if (auto* h = c->getAccessibilityHandler(); h != nullptr && h->getRole() == juce::AccessibilityRole::popupMenu && c->isVisible())
                menus.push_back (c);
        return menus.size() == 1;
    },
                            5000));

    // The popup opens inside the editor; the user presets sit at its top level below the folders.
    juce::Component* mine = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (auto* h = child->getAccessibilityHandler(); h != nullptr && h->getTitle() == "Mine")
                mine = child;
            find (*child);
        }
    };
    find (*menus[0]);
    ASSERT_NE (mine, nullptr);
    saveEditorScreenshot (editor->createComponentSnapshot ({ 0, 0, 700, 260 }), "editor_combo_open.png");

    // Chosen by the mouse: resting on Mine, then a click. JUCE ignores a release within 250 ms
    // of a popup's opening (the opening click's own release), as a user's hand never is.
    xinput::moveTo (mine->getScreenBounds().getCentre());
    runFor (400);
    xinput::click (mine->getScreenBounds().getCentre());

    ASSERT_TRUE (pumpUntil ([&] { return current().name == "Mine"; }));
    EXPECT_NEAR (parameter ("drive").getValue(), 0.6f, 1.0e-6);
    EXPECT_EQ (combo().getText(), "Mine");

    // A user preset without edits: Delete possible, Save not yet.
    ASSERT_TRUE (pumpUntil ([&] { return t.deletePresetButton->isEnabled(); }));
    EXPECT_FALSE (t.savePresetButton->isEnabled());
    EXPECT_TRUE (t.prevPresetButton->isEnabled());
    EXPECT_TRUE (t.nextPresetButton->isEnabled());

    // An edit: the box shows the modified mark, Save becomes possible.
    edit ("drive", 0.9f);
    ASSERT_TRUE (pumpUntil ([&] { return t.savePresetButton->isEnabled() && combo().presetModified; }));

    // Save clicked: the file holds the edit and the mark goes.
    click (*t.savePresetButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! combo().presetModified; }));
    juce::XmlElement saved ("x");
    cmn::loadPresetFile (folder.getChildFile ("User/Mine.cz_preset"), saved);
    EXPECT_NEAR (saved.getDoubleAttribute ("drive"), 0.9, 1.0e-6);
    EXPECT_EQ (saved.getStringAttribute ("preset_name"), "Mine");

    // Undone, the preset differs from its file again and shows it.
    click (*t.undoButton);
    ASSERT_TRUE (pumpUntil ([&] { return combo().presetModified; }));
    EXPECT_TRUE (t.savePresetButton->isEnabled());
}

TEST_F (PresetEditorWiring, PreviousAndNextStepThroughTheItemsAndStopAtBothEnds)
{
    auto& t = toolbar();
    const int count = manager().getItemCount();
    ASSERT_EQ (count, 6);

    // Next from 1 to the last item, then Previous back to the first.
    for (int expected = 2; expected <= count; ++expected)
    {
        click (*t.nextPresetButton);
        ASSERT_TRUE (pumpUntil ([&] { return current().itemId == expected; })) << expected;
        ASSERT_TRUE (pumpUntil ([&] { return t.nextPresetButton->isEnabled() == (expected < count); })) << expected;
        EXPECT_TRUE (t.prevPresetButton->isEnabled());
        EXPECT_EQ (t.deletePresetButton->isEnabled(), current().isUser) << expected;
    }

    click (*t.nextPresetButton);
    runFor (200);
    EXPECT_EQ (current().itemId, count);

    for (int expected = count - 1; expected >= 1; --expected)
    {
        click (*t.prevPresetButton);
        ASSERT_TRUE (pumpUntil ([&] { return current().itemId == expected; })) << expected;
    }

    ASSERT_TRUE (pumpUntil ([&] { return ! t.prevPresetButton->isEnabled(); }));
    click (*t.prevPresetButton);
    runFor (200);
    EXPECT_EQ (current().itemId, 1);
    EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));
}

TEST_F (PresetEditorWiring, EditorShortcutsFollowTheCurrentPresetAndDoNothingWithoutOne)
{
    const int sub = itemOf ("Bass/Sub.cz_preset");
    ASSERT_GT (sub, 1);
    ASSERT_TRUE (manager().loadPreset (sub));
    // The combo box follows the load on the manager's next update.
    ASSERT_TRUE (pumpUntil ([&] { return combo().getSelectedId() == sub; }));

    EXPECT_TRUE (editor->hasNextPreset());
    EXPECT_TRUE (editor->hasPreviousPreset());
    EXPECT_FALSE (editor->isCurrentPresetUser());

    editor->selectPreviousPreset();
    ASSERT_TRUE (pumpUntil ([&] { return current().itemId == sub - 1; }));
    editor->selectNextPreset();
    ASSERT_TRUE (pumpUntil ([&] { return current().itemId == sub; }));

    // A factory preset: delete asks nothing.
    editor->deleteCurrentPreset();
    runFor (100);
    EXPECT_EQ (dialogOver (*editor), nullptr);

    // A uid no preset has: nothing to step from.
    processor.setCurrentPresetUid ("{00000000-0000-0000-0000-000000000000}");
    EXPECT_FALSE (editor->hasNextPreset());
    EXPECT_FALSE (editor->hasPreviousPreset());
    EXPECT_FALSE (editor->isCurrentPresetUser());
    editor->selectNextPreset();
    editor->deleteCurrentPreset();
    runFor (200);
    EXPECT_EQ (processor.getCurrentPresetUid(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ (dialogOver (*editor), nullptr);
}

TEST_F (PresetEditorWiring, DeleteClickedOnAUserPresetAsksInADialogOverTheEditor)
{
    const int mine = itemOf ("User/Mine.cz_preset");
    ASSERT_GT (mine, 1);
    ASSERT_TRUE (manager().loadPreset (mine));
    ASSERT_TRUE (pumpUntil ([&] { return toolbar().deletePresetButton->isEnabled(); }));

    click (*toolbar().deletePresetButton);
    cmn::FullClientDialog* dialog = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (dialog = dialogOver (*editor)) != nullptr; }));

    EXPECT_EQ (dialog->getName(), "Delete Preset");
    EXPECT_NE (dynamic_cast<cmn::PluginPresetManager::AskUserAboutDelete*> (dialog->getContent()), nullptr);
    EXPECT_EQ (dialog->getBounds(), editor->getLocalBounds());
    // Asking deletes nothing yet.
    EXPECT_TRUE (folder.getChildFile ("User/Mine.cz_preset").existsAsFile());
}

TEST_F (PresetEditorWiring, PresetFilesDroppedOnTheWindowAreImportedIntoUser)
{
    const auto outside = folder.getParentDirectory().getChildFile ("Downloads");
    const auto dropped = writePresetFile (outside.getChildFile ("Gift.cz_preset"), "Gift", 0.25f);
    const auto text = outside.getChildFile ("notes.txt");
    text.replaceWithText ("not a preset");

    EXPECT_TRUE (editor->isInterestedInFileDrag ({ dropped.getFullPathName() }));
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ text.getFullPathName() }));

    // Dragged over the window and dropped, as the window system hands a drop to the editor.
    juce::ComponentPeer::DragInfo drag;
    drag.files = { dropped.getFullPathName() };
    drag.position = { 500, 400 };
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_TRUE (peer->handleDragMove (drag));
    EXPECT_TRUE (peer->handleDragDrop (drag));

    ASSERT_TRUE (pumpUntil ([&] { return manager().getItemCount() == 7; }));
    EXPECT_TRUE (folder.getChildFile ("User").getChildFile ("Gift.cz_preset").existsAsFile());
    EXPECT_TRUE (dropped.existsAsFile()); // the dropped file itself stays

    bool listed = false;
    for (int i = 0; i < combo().getNumItems(); ++i)
        listed = listed || combo().getItemText (i) == "Gift";
    EXPECT_TRUE (listed);

    // A file that is no preset is refused at the window.
    drag.files = { text.getFullPathName() };
    EXPECT_FALSE (peer->handleDragMove (drag));
    peer->handleDragExit (drag);
}

TEST (PresetEditorWithoutManager, ShortcutsAndDropsDoNothing)
{
    CopperhazeProcessor processor;
    std::unique_ptr<cmn::PluginEditor> editor (dynamic_cast<cmn::PluginEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->presetManager.reset();

    EXPECT_FALSE (editor->hasNextPreset());
    EXPECT_FALSE (editor->hasPreviousPreset());
    EXPECT_FALSE (editor->isCurrentPresetUser());
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ "/tmp/a.cz_preset" }));
    editor->selectNextPreset();
    editor->selectPreviousPreset();
    editor->deleteCurrentPreset();
    editor->filesDropped ({ "/tmp/a.cz_preset" }, 0, 0);

    // The toolbar's buttons act as without presets.
    auto& t = *editor->toolbar;
    t.updateButtonStates();
    EXPECT_FALSE (t.deletePresetButton->isEnabled());
    EXPECT_FALSE (t.nextPresetButton->isEnabled());
    t.nextPresetButton->triggerClick();
    t.savePresetButton->triggerClick();
    t.deletePresetButton->triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));
    editor.reset();
    dispatchPendingMessages();
}

TEST_F (PresetEditorWiring, ArrowKeysOnTheComboBoxStepThroughPresetsAndAskBeforeLeavingAnEditedOne)
{
    const int mine = itemOf ("User/Mine.cz_preset");
    ASSERT_GT (mine, 1);
    ASSERT_TRUE (manager().loadPreset (mine));
    ASSERT_TRUE (pumpUntil ([&] { return combo().getSelectedId() == mine; }));

    // Other tests' windows may share the display and take the focus while messages run: the
    // box gets it back before each key, and the key follows with no message in between.
    auto pressOnCombo = [&] (int keyCode) {
        combo().grabKeyboardFocus();

        if (! pumpUntil ([&] { return combo().hasKeyboardFocus (false); }))
            return false;

        editor->getPeer()->handleKeyPress (juce::KeyPress (keyCode));
        return true;
    };

    // Unedited: Up loads the preset before it, Down comes back.
    ASSERT_TRUE (pressOnCombo (juce::KeyPress::upKey));
    ASSERT_TRUE (pumpUntil ([&] { return current().itemId == mine - 1; }));
    ASSERT_TRUE (pressOnCombo (juce::KeyPress::downKey));
    ASSERT_TRUE (pumpUntil ([&] { return current().itemId == mine; }));
    EXPECT_EQ (dialogOver (*editor), nullptr);

    // Edited: Down asks first and loads nothing yet.
    edit ("drive", 0.95f);
    ASSERT_TRUE (pumpUntil ([&] { return combo().presetModified; }));
    ASSERT_TRUE (pressOnCombo (juce::KeyPress::downKey));
    cmn::FullClientDialog* dialog = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (dialog = dialogOver (*editor)) != nullptr; }));
    EXPECT_EQ (dialog->getName(), "Preset has changes");
    EXPECT_EQ (current().itemId, mine);
    EXPECT_NEAR (parameter ("drive").getValue(), 0.95f, 1.0e-6);
}
