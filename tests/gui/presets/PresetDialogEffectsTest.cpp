// What each answer of the preset prompts does to the presets on disk and to the loaded state,
// answered by clicks and keys through a real editor window, with real files under the test's
// home. A failed save never leaves the edited preset: "Yes" and "Ok" go on only after a save
// that worked.
#include "tests/gui/presets/PresetDialogsTestSupport.h"

#include <functional>

using namespace copperhaze::test;

namespace
{
using Manager = cmn::PluginPresetManager;

// The attribute text of a user preset, with "drive" normalised: userPreset ("{a}", "A", 0.25)
// gives drive="0.25" uid="{a}" preset_name="A" is_user="1". Nothing is escaped, so a uid or name
// must not hold quotes, ampersands or angle brackets.
juce::String userPreset (const juce::String& uid, const juce::String& name, double drive)
{
    return "drive=\"" + juce::String (drive) + "\" uid=\"" + uid + "\" preset_name=\"" + name + "\" is_user=\"1\"";
}

// The same text without the is_user mark. The tests pair it with files under "Factory", and
// userPreset with files under "User".
juce::String factoryPreset (const juce::String& uid, const juce::String& name, double drive)
{
    return "drive=\"" + juce::String (drive) + "\" uid=\"" + uid + "\" preset_name=\"" + name + "\"";
}

/** The "drive" value a preset file holds (normalised), or -1 when it has none. */
double driveIn (const juce::File& file)
{
    juce::XmlElement element ("preset");

    // A file that can't be loaded and one without "drive" both give -1, which lies outside the
    // normalised range 0 to 1 and so can't be mistaken for a stored value.
    if (! cmn::loadPresetFile (file, element))
        return -1.0;

    return element.getDoubleAttribute ("drive", -1.0);
}
}

// Drives the real manager and processor, then compares up to three things after each answer: the
// uid of the current preset, the live "drive" value and the files on disk. A wrong answer can
// leave one of them right and another wrong.
class PresetDialogEffectsTest : public PresetDialogsFixture
{
protected:
    // The item id the manager now has for a uid, or 0 when no preset has it. Look it up after the
    // refresh whose list the test works with, rather than keeping an id from an earlier one.
    int itemOf (const juce::String& uid)
    {
        Manager::PresetInfo info;
        return manager->findPresetByUid (uid, info) ? info.itemId : 0;
    }

    /** Loads a preset as the combo box would, and waits until it is the current one. */
    void loadByUid (const juce::String& uid)
    {
        const int item = itemOf (uid);
        // An ASSERT in a helper returns from the helper only: the test goes on after a failure
        // here, with the preset not loaded.
        ASSERT_GT (item, 0) << uid;
        ASSERT_TRUE (manager->loadPreset (item));
        runPendingMessages();
        ASSERT_EQ (processor.getCurrentPresetUid(), uid);
    }

    /** Moves "drive" to 37 (no preset here has it) as a person would, so that the current preset counts as modified. */
    void editDrive()
    {
        // The processor takes plain units while preset files hold normalised ones: 37 here is 0.37
        // in a saved file, and a file's 0.75 is 75 once loaded.
        processor.setValue ("drive", 37.0f);
        runPendingMessages();
        ASSERT_TRUE (manager->isCurrentPresetModified());
    }

    float drive() { return processor.value ("drive"); }

    /** The name prompt that an answer opened over the editor, once it shows. */
    Manager::AskUserAboutPresetName* waitForNamePrompt()
    {
        // Stays null when no name prompt opens within 3 seconds, so callers have to check the
        // result before using it.
        Manager::AskUserAboutPresetName* found = nullptr;

        pumpUntil ([&] {
            // The prompt that was just answered may still be a child of the editor, so a dialog
            // counts only while it is open and when its content is a name prompt.
            for (auto* child : editor->getChildren())
                if (auto* d = dynamic_cast<Dialog*> (child); d != nullptr && d->isOpen())
                    if ((found = dynamic_cast<Manager::AskUserAboutPresetName*> (d->getContent())) != nullptr)
                    {
                        EXPECT_EQ (d->getName(), "Save Preset As");
                        // This prompt was opened by the answer "Yes" and not through
                        // showNamePrompt, so the fixture's own pointers are set to it here.
                        overlay = d;
                        shownPrompt = found;
                        return true;
                    }
            return false;
        },
                   3000);

        return found;
    }

    /** Replaces the name field's text by typing through the window. */
    void typeName (Manager::AskUserAboutPresetName& prompt, const juce::String& name)
    {
        // Keys go to whatever holds the focus, so the field itself must have it before anything is
        // typed.
        ASSERT_TRUE (prompt.getNameEditor().hasKeyboardFocus (false));
        // Select-all first, so that the typed name replaces the suggested one. Without it "Lead"
        // would be added to "My Preset" instead of taking its place.
        pressKey (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'));
        type (name);
        ASSERT_EQ (prompt.getNameEditor().getText(), name);
    }

    /** Runs messages until nothing more happens for a while (posted effects, async loads). */
    void settle()
    {
        // A fixed time rather than a condition: many rows expect that nothing changes, and for
        // that there is no event to wait for.
        runFor (200);
    }

    /** Every preset file under the folder. */
    int presetFileCount()
    {
        // Searches subfolders too, but counts by extension: the plain file named "User" that
        // blocks writing in some tests is not counted.
        return folder.findChildFiles (juce::File::findFiles, true, "*.cz_preset").size();
    }

    /** Closes whatever message a failed write left over the editor. */
    void closeMessages()
    {
        // Run at the end of a row, so that a leftover message doesn't lie over the editor when the
        // next row clicks.
        Dialog::deleteDialogsOf (*editor);
        runPendingMessages();
    }
};

//==============================================================================
TEST_F (PresetDialogEffectsTest, okSavesTheTypedNameAsANewUserPresetAndMakesItCurrent)
{
    // A slash or a backslash in the typed text separates a subfolder of "User" from the name:
    // "Bass/Fat" becomes Fat in User/Bass, and the preset's name is "Fat" alone.
    const struct
    {
        const char* typed;
        const char* file;
        const char* name;
    } rows[] {
        { "Lead", "User/Lead.cz_preset", "Lead" },
        { "Bass/Fat", "User/Bass/Fat.cz_preset", "Fat" },
        { "Keys\\Soft Pad", "User/Keys/Soft Pad.cz_preset", "Soft Pad" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.typed);
        manager->refresh();
        waitForPresetList (*manager);
        // Item 1 is the default preset. The row before left a preset saved with 37 as the current
        // one, so editDrive needs another starting value for its edit to be a change.
        ASSERT_TRUE (manager->loadPreset (1));
        editDrive();

        // Declared before the prompt because the callback still records into it when it is
        // deleted.
        CountingCallback::Counts counts;
        auto* prompt = showNamePrompt ("My Preset", new CountingCallback (counts));
        typeName (*prompt, row.typed);
        click (prompt->getOkButton());
        EXPECT_TRUE (overlayClosed());
        settle();

        const auto file = folder.getChildFile (row.file);
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_NEAR (driveIn (file), 0.37, 1.0e-6);

        Manager::PresetInfo current;
        ASSERT_TRUE (manager->findPresetByUid (processor.getCurrentPresetUid(), current));
        EXPECT_EQ (current.name, row.name);
        EXPECT_EQ (current.file, file);
        EXPECT_TRUE (current.isUser);
        EXPECT_FALSE (current.modified);
        // One call with result 1 means saved. The prompt takes over the callback passed as a bare
        // pointer, and the single deletion shows that it is neither leaked nor deleted twice.
        EXPECT_EQ (counts.calls, 1);
        EXPECT_EQ (counts.lastResult, 1);
        EXPECT_EQ (counts.deletions, 1);
    }
}

TEST_F (PresetDialogEffectsTest, okWhoseWriteFailsKeepsTheEditsAndTellsTheCallback)
{
    // A regular file where the "User" folder must go: no preset can be written, even as root.
    ASSERT_TRUE (folder.getChildFile ("User").replaceWithText ("not a folder"));
    writePreset ("Factory/Warm.cz_preset", factoryPreset ("{warm}", "Warm", 0.75));
    manager->refresh();
    waitForPresetList (*manager);
    loadByUid ("{warm}");
    editDrive();

    CountingCallback::Counts counts;
    auto* prompt = showNamePrompt ("Warm(1)", new CountingCallback (counts));
    click (prompt->getOkButton());
    EXPECT_TRUE (overlayClosed());
    settle();

    // A failed write still ends the prompt and calls the callback once, but with 0, which is how a
    // caller learns that it must not go on to another preset.
    EXPECT_EQ (counts.calls, 1);
    EXPECT_EQ (counts.lastResult, 0);
    EXPECT_EQ (counts.deletions, 1);
    EXPECT_EQ (processor.getCurrentPresetUid(), "{warm}");
    EXPECT_FLOAT_EQ (drive(), 37.0f);
    EXPECT_TRUE (manager->isCurrentPresetModified());
    // Only Warm is left to count.
    EXPECT_EQ (presetFileCount(), 1);
    closeMessages();
}

//==============================================================================
// Leaving an edited user preset A for B.
TEST_F (PresetDialogEffectsTest, saveChangesOfAUserPreset)
{
    enum class Answer
    {
        yes,
        yesButTheSaveFails,
        no,
        noToTheSamePreset,
        cancel,
        escape
    };

    // driveAfter is in plain units and driveInFileOfA is normalised, so an untouched A is 25 in
    // one column and 0.25 in the other. The -1 belongs to the row where a folder stands at A's
    // path and no value can be read.
    const struct
    {
        const char* what;
        Answer answer;
        const char* currentAfter;
        float driveAfter;
        double driveInFileOfA;
    } rows[] {
        { "Yes saves A, then loads B", Answer::yes, "{b}", 75.0f, 0.37 },
        { "Yes whose save fails stays on the edited A", Answer::yesButTheSaveFails, "{a}", 37.0f, -1.0 },
        { "No loads B and drops the edits", Answer::no, "{b}", 75.0f, 0.25 },
        { "No with A itself as target reloads A", Answer::noToTheSamePreset, "{a}", 25.0f, 0.25 },
        { "Cancel stays on the edited A", Answer::cancel, "{a}", 37.0f, 0.25 },
        { "Escape stays on the edited A", Answer::escape, "{a}", 37.0f, 0.25 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Rows rewrite A or put a folder in its place, so each starts from an empty preset folder.
        // The files must exist before the refresh, and the refresh must come before loading by
        // uid.
        folder.deleteRecursively();
        const auto fileOfA = writePreset ("User/A.cz_preset", userPreset ("{a}", "A", 0.25));
        writePreset ("User/B.cz_preset", userPreset ("{b}", "B", 0.75));
        manager->refresh();
        waitForPresetList (*manager);
        loadByUid ("{a}");
        editDrive();

        if (row.answer == Answer::yesButTheSaveFails)
        {
            // A folder, not empty, where A's file was: nothing can be moved over it.
            ASSERT_TRUE (fileOfA.deleteFile());
            // Creating the child also creates A.cz_preset as a folder around it. This is done only
            // now because A had to be a readable file while it was loaded.
            ASSERT_TRUE (fileOfA.getChildFile ("keep").create().wasOk());
        }

        // With A as its own target, "No" must still load it: the uid stays the same, and only
        // "drive" going from 37 back to 25 shows the reload.
        const int target = row.answer == Answer::noToTheSamePreset ? itemOf ("{a}") : itemOf ("{b}");
        auto* prompt = showSaveChangesPrompt (target, false);
        EXPECT_EQ (prompt->getText(), "Do you want to save changes?");

        switch (row.answer)
        {
            case Answer::yes:
            case Answer::yesButTheSaveFails: click (prompt->getYesButton()); break;
            case Answer::no:
            case Answer::noToTheSamePreset: click (prompt->getNoButton()); break;
            case Answer::cancel: click (prompt->getCancelButton()); break;
            case Answer::escape: pressKey (juce::KeyPress (juce::KeyPress::escapeKey)); break;
        }

        EXPECT_TRUE (overlayClosed());
        settle();

        EXPECT_EQ (processor.getCurrentPresetUid(), row.currentAfter);
        EXPECT_FLOAT_EQ (drive(), row.driveAfter);
        EXPECT_NEAR (driveIn (fileOfA), row.driveInFileOfA, 1.0e-6);
        EXPECT_NEAR (driveIn (folder.getChildFile ("User/B.cz_preset")), 0.75, 1.0e-6);
        // The edit survives exactly where "drive" is still 37, so this one comparison gives the
        // expected modified state for each row: true at 37, false at 25 and 75.
        EXPECT_EQ (manager->isCurrentPresetModified(), juce::approximatelyEqual (row.driveAfter, 37.0f));
        closeMessages();
    }
}

// Leaving the edited default preset: "Yes" asks for a name first.
TEST_F (PresetDialogEffectsTest, saveChangesAsANewPreset)
{
    enum class Then
    {
        okWithAName,
        okButTheWriteFails,
        cancelTheName,
        no
    };

    const struct
    {
        const char* what;
        Then then;
        const char* currentAfter; // empty: the default preset
        float driveAfter;
        bool mineWritten;
    } rows[] {
        { "Yes, then Ok saves Mine, then loads B", Then::okWithAName, "{b}", 75.0f, true },
        { "Yes, then Ok whose write fails stays on the edited default", Then::okButTheWriteFails, "", 37.0f, false },
        { "Yes, then Cancel stays on the edited default", Then::cancelTheName, "", 37.0f, false },
        { "No loads B", Then::no, "{b}", 75.0f, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        folder.deleteRecursively();
        // B is a factory preset here so that no "User" folder exists yet: the failing row needs
        // that path free for a regular file.
        writePreset ("Factory/B.cz_preset", factoryPreset ("{b}", "B", 0.75));

        if (row.then == Then::okButTheWriteFails)
        {
            ASSERT_TRUE (folder.getChildFile ("User").replaceWithText ("not a folder"));
        }

        manager->refresh();

        waitForPresetList (*manager);
        ASSERT_TRUE (manager->loadPreset (1));
        // The default preset's uid isn't written in the table; it is read here, and an empty
        // currentAfter is compared with it below.
        const auto defaultUid = processor.getCurrentPresetUid();
        editDrive();

        auto* prompt = showSaveChangesPrompt (itemOf ("{b}"), true);
        EXPECT_EQ (prompt->getText(), "Do you want to save changes as a new preset?");

        if (row.then == Then::no)
        {
            click (prompt->getNoButton());
            EXPECT_TRUE (overlayClosed());
        }
        else
        {
            click (prompt->getYesButton());
            EXPECT_TRUE (overlayClosed());

            auto* name = waitForNamePrompt();
            ASSERT_NE (name, nullptr);
            focusEditorWindow();

            // typeName insists on focus in the name field, so it is taken here if the prompt
            // doesn't already have it.
            if (! name->hasKeyboardFocus (true))
                name->getNameEditor().grabKeyboardFocus();

            if (row.then == Then::cancelTheName)
            {
                click (name->getCancelButton());
            }
            else
            {
                typeName (*name, "Mine");
                click (name->getOkButton());
            }

            EXPECT_TRUE (overlayClosed());
        }

        settle();
        EXPECT_EQ (processor.getCurrentPresetUid(), row.currentAfter[0] != 0 ? juce::String (row.currentAfter) : defaultUid);
        EXPECT_FLOAT_EQ (drive(), row.driveAfter);

        const auto mine = folder.getChildFile ("User/Mine.cz_preset");
        EXPECT_EQ (mine.existsAsFile(), row.mineWritten);

        if (row.mineWritten)
        {
            EXPECT_NEAR (driveIn (mine), 0.37, 1.0e-6);
        }

        closeMessages();
    }
}

//==============================================================================
TEST_F (PresetDialogEffectsTest, deletePrompt)
{
    const struct
    {
        const char* what;
        const char* uid;
        bool ok;
        bool deleted;
    } rows[] {
        { "Ok deletes a user preset", "{lead}", true, true },
        { "Cancel keeps it", "{lead}", false, false },
        { "Ok never deletes a factory preset", "{warm}", true, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        folder.deleteRecursively();
        // The order matters: the checks below take files[0] as Lead, files[1] as the bystander
        // Other and files[2] as Warm.
        const juce::File files[] {
            writePreset ("User/Lead.cz_preset", userPreset ("{lead}", "Lead", 0.25)),
            writePreset ("User/Other.cz_preset", userPreset ("{other}", "Other", 0.5)),
            writePreset ("Factory/Warm.cz_preset", factoryPreset ("{warm}", "Warm", 0.75)),
        };
        manager->refresh();
        waitForPresetList (*manager);
        // The preset to be deleted is also the current one, so a deletion has to put another
        // preset in its place.
        loadByUid (row.uid);

        auto* prompt = showDeletePrompt (row.uid);
        EXPECT_EQ (prompt->getText(), juce::String ("Do you want to delete preset '") + (juce::String (row.uid) == "{lead}" ? "Lead" : "Warm") + "'?");
        click (row.ok ? prompt->getOkButton() : prompt->getCancelButton());
        EXPECT_TRUE (overlayClosed());
        settle();

        const auto& file = juce::String (row.uid) == "{lead}" ? files[0] : files[2];
        EXPECT_EQ (file.existsAsFile(), ! row.deleted);
        EXPECT_TRUE (files[1].existsAsFile());
        EXPECT_EQ (presetFileCount(), row.deleted ? 2 : 3);

        if (row.deleted)
        {
            // The neighbour is loaded in its place, and the list no longer has it.
            Manager::PresetInfo gone;
            EXPECT_FALSE (manager->findPresetByUid (row.uid, gone));
            // Which neighbour gets loaded is left open: it only has to differ from the deleted
            // preset and be in the list.
            EXPECT_NE (processor.getCurrentPresetUid(), row.uid);
            Manager::PresetInfo current;
            EXPECT_TRUE (manager->findPresetByUid (processor.getCurrentPresetUid(), current));
        }
        else
        {
            EXPECT_EQ (processor.getCurrentPresetUid(), row.uid);
        }

        closeMessages();
    }
}

//==============================================================================
TEST_F (PresetDialogEffectsTest, selectAfterSaveSelectsOnlyAfterASuccessfulSave)
{
    writePreset ("User/A.cz_preset", userPreset ("{a}", "A", 0.25));
    writePreset ("User/B.cz_preset", userPreset ("{b}", "B", 0.75));

    // A result of 1 means the save worked. B is selected only when that holds, its uid is found
    // and the manager still exists; every other row stays on A.
    const struct
    {
        const char* what;
        const char* uid;
        int result;
        bool managerGone;
        const char* currentAfter;
    } rows[] {
        { "saved", "{b}", 1, false, "{b}" },
        { "not saved", "{b}", 0, false, "{a}" },
        { "a uid no preset has", "{gone}", 1, false, "{a}" },
        { "no uid", "", 1, false, "{a}" },
        { "manager gone", "{b}", 1, true, "{a}" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        manager->refresh();
        waitForPresetList (*manager);
        loadByUid ("{a}");

        // Called directly here instead of being handed to a prompt, so the test owns it.
        std::unique_ptr<Manager::SelectAfterSaveCallback> callback (new Manager::SelectAfterSaveCallback (*manager, row.uid));

        // The manager goes after the callback was built with it, so the callback has to notice
        // that by itself when it is called.
        if (row.managerGone)
            manager.reset();

        callback->modalStateFinished (row.result);
        settle();
        EXPECT_EQ (processor.getCurrentPresetUid(), row.currentAfter);

        // The start of a row uses the manager without checking it, so one that was destroyed is
        // replaced before the row ends.
        if (manager == nullptr)
            manager = std::make_unique<Manager> (processor, combo.get());
    }
}
