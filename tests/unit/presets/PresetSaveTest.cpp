// Saving presets: unique names, where a typed name lands (hostile ones included), overwriting a
// user preset, and failures that keep the edits and the current preset.
#include "tests/unit/presets/PresetManagerTestSupport.h"
#include "cmn/ui/PluginPresetManagerDialogs.h"

using namespace copperhaze::test;
using cmn::PluginPresetManager;

using PresetSave = PresetManagerFixture;

namespace
{
// File name limits count bytes, while String::length counts characters. The result leaves out the
// terminating zero and is an int, to compare with 255 without a signed mismatch.
int utf8Bytes (const juce::String& text)
{
    return (int) text.getNumBytesAsUTF8();
}
}

TEST_F (PresetSave, UniqueNamesCountOnFromTheTakenOne)
{
    struct Case
    {
        std::vector<const char*> taken;
        const char* name;
        const char* expected;
    };

    // A number in brackets at the end is counted on, with the text before it unchanged: "Lead (7)"
    // gives "Lead (8)". "(3)" has no text before the brackets, so a new number is added. Names are
    // compared without regard to case but keep the case typed. "default" is taken even in an empty
    // folder, by the default preset. 2147483647 is the largest int and can't be counted on, so it
    // gets "(1)" added.
    const Case cases[] = {
        { {}, "Lead", "Lead" },
        { { "Lead" }, "Lead", "Lead(1)" },
        { { "Lead", "Lead(1)" }, "Lead", "Lead(2)" },
        { { "Lead(4)" }, "Lead(4)", "Lead(5)" },
        { { "Lead (7)" }, "Lead (7)", "Lead (8)" },
        { { "(3)" }, "(3)", "(3)(1)" },
        { { "Lead" }, "LEAD", "LEAD(1)" },
        { { "Lead()" }, "Lead()", "Lead(1)" },
        { {}, "", "My Preset" },
        { { "My Preset" }, "", "My Preset(1)" },
        { {}, "default", "default(1)" },
        // More digits than an int holds: no number is read, so nothing overflows.
        { { "x(99999999999)" }, "x(99999999999)", "x(99999999999)(1)" },
        { { "Lead(2147483647)" }, "Lead(2147483647)", "Lead(2147483647)(1)" },
        // Found in sub-folders too, and in the "User" group.
        { { "Group/Pad", "User/Pad(1)" }, "Pad", "Pad(2)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("name '") + c.name + "'");
        folder.deleteRecursively();
        folder.createDirectory();

        int n = 0;

        for (auto* taken : c.taken)
        {
            const juce::String takenText (taken);
            const auto slash = takenText.lastIndexOfChar ('/');
            const auto subFolder = slash >= 0 ? takenText.substring (0, slash + 1) : juce::String();
            // The files are called p1, p2 and so on, so a match can come only from the stored
            // preset_name and not from the file name. For "Group/Pad" the folder is "Group/" and
            // the name "Pad". Without a slash the index is -1, and substring (0) gives the whole
            // text.
            writeNamedPreset (subFolder + "p" + juce::String (++n) + ".cz_preset", takenText.substring (slash + 1));
        }

        auto& m = makeManager();
        EXPECT_EQ (m.makeUniquePresetName (c.name), juce::String (c.expected));
        // The name handed out must itself be free, which also checks that the expected value in
        // the table is sound.
        EXPECT_FALSE (m.presetNameExists (c.expected));
    }
}

TEST_F (PresetSave, TypedNamesLandInsideUserWhateverTheyHold)
{
    struct Case
    {
        juce::String typed;
        juce::String file;
        juce::String presetName;
    };

    // The path is split at both kinds of slash on every system. Pieces made of dots alone are
    // dropped, so "../../evil" can't climb out of "User". A leading "~" goes, as do characters
    // that Windows forbids in names, so "C:" becomes the folder "C". Windows keeps device names
    // such as con, nul and LPT1 for itself, with or without an extension, so they get a "_" in
    // front. The preset name keeps the last piece as typed, apart from outer spaces.
    const Case cases[] = {
        { "Bass/Fat", "Bass/Fat.cz_preset", "Fat" },
        { "a\\b", "a/b.cz_preset", "b" },
        { "  Lead  ", "Lead.cz_preset", "Lead" },
        { "A:B", "AB.cz_preset", "A:B" },
        { "../../evil", "evil.cz_preset", "evil" },
        { "..\\..\\..\\evil", "evil.cz_preset", "evil" },
        { "a/./b/.../c", "a/b/c.cz_preset", "c" },
        { "~/x", "x.cz_preset", "x" },
        { "~root/x", "root/x.cz_preset", "x" },
        { "~Lead", "Lead.cz_preset", "~Lead" },
        { "/etc/passwd", "etc/passwd.cz_preset", "passwd" },
        { "C:\\Windows\\evil", "C/Windows/evil.cz_preset", "evil" },
        { "\\\\server\\share\\x", "server/share/x.cz_preset", "x" },
        { "con/nul", "_con/_nul.cz_preset", "nul" },
        { "LPT1.txt/Com9", "_LPT1.txt/_Com9.cz_preset", "Com9" },
        { "dots./x", "dots/x.cz_preset", "x" },
        { "a<b>c|d?e*f\"g", "abcdefg.cz_preset", "a<b>c|d?e*f\"g" },
        { "tab\there", "tabhere.cz_preset", "tab\there" },
        { "//a//b//", "a/b.cz_preset", "b" },
        { "'a/b'/c", "'a/b'/c.cz_preset", "c" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("typed '" + c.typed + "'");
        folder.deleteRecursively();
        folder.createDirectory();
        auto& m = makeManager();
        // Taken once the manager stands, so that only what the save adds is counted.
        const auto before = listHome();

        ASSERT_TRUE (m.savePresetWithName (c.typed));

        const auto file = folder.getChildFile ("User/" + c.file);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

        // Nothing was written anywhere else.
        for (const auto& entry : added (before, listHome()))
            EXPECT_TRUE (entry.startsWith (presetFolderInHome() + "User/")) << entry;

        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Verkano-CopperhazeEx");
        // Names with quotes, angle brackets or a tab must come back from the XML exactly as typed,
        // though the file name has lost those characters.
        EXPECT_EQ (xml->getStringAttribute ("preset_name"), c.presetName);
        // getStringAttribute gives an empty string for a missing attribute too, so hasAttribute is
        // needed to tell the two apart.
        EXPECT_EQ (xml->hasAttribute ("preset_name"), c.presetName.isNotEmpty());
        EXPECT_EQ (xml->getStringAttribute ("is_user"), "1");
        // The uid follows from the full path of the file as written, after the typed name was
        // cleaned up, and not from the typed text.
        EXPECT_EQ (xml->getStringAttribute ("uid"), cmn::makePresetUid (file.getFullPathName()));

        // Parameters that were not touched must be written as well, or loading the preset could
        // not set them.
        for (auto* id : { "in_level", "bypass", "out_level", "warmth", "drive", "extra_heat", "level" })
            EXPECT_TRUE (xml->hasAttribute (id)) << id;

        // Listed, current, shown in the combo box and not modified.
        const auto info = presetAt (file);
        EXPECT_TRUE (info.isUser);
        // The listed uid equals the stored one, so the preset just saved has no clash to settle.
        EXPECT_EQ (info.uid, xml->getStringAttribute ("uid"));
        EXPECT_EQ (info.name, c.presetName);
        EXPECT_EQ (processor.getCurrentPresetUid(), info.uid);
        EXPECT_FALSE (m.isCurrentPresetModified());
        EXPECT_EQ (combo->getSelectedId(), info.itemId);
        EXPECT_EQ (combo->getText(), c.presetName.isEmpty() ? juce::String ("(Unnamed preset)") : c.presetName);
        EXPECT_EQ (shownMessage(), juce::String());
    }
}

TEST_F (PresetSave, ATakenFileNameGetsTheNextNumberAndKeepsThePresetName)
{
    auto& m = makeManager();

    ASSERT_TRUE (m.savePresetWithName ("Bass/Fat"));
    setValue ("drive", 0.75f);
    // The same typed path again, now with another drive value: the second save must make a new
    // file and not overwrite the first.
    ASSERT_TRUE (m.savePresetWithName ("Bass/Fat"));

    const auto first = folder.getChildFile ("User/Bass/Fat.cz_preset");
    // File names count from 2, unlike the preset names of makeUniquePresetName, which start at
    // "(1)". The preset name gets no number here, so two presets are called "Fat" and the uid
    // tells them apart.
    const auto second = folder.getChildFile ("User/Bass/Fat(2).cz_preset");
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_EQ (presetAt (second).name, "Fat");
    EXPECT_NE (presetAt (first).uid, presetAt (second).uid);
    EXPECT_EQ (processor.getCurrentPresetUid(), presetAt (second).uid);
}

TEST_F (PresetSave, OverlongNamesStayWithin255BytesAndStillCountOn)
{
    // These take 1000, 600 and 800 bytes, well past 255. With 2 or 4 bytes to a character, 255 is
    // no whole number of characters: 127 of the first leave one byte over, and 63 of the second
    // leave three.
    const juce::String names[] = {
        juce::String::repeatedString ("x", 1000),
        juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xbc"), 300),         // 2 bytes each
        juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x98\x80"), 200), // 4 bytes each
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.length());
        folder.deleteRecursively();
        folder.createDirectory();
        auto& m = makeManager();

        // The long text serves as folder and as file name, since the limit holds for each part of
        // a path by itself.
        const auto typed = name + "/" + name;
        ASSERT_TRUE (m.savePresetWithName (typed));
        // The second save needs a number, and that has to fit within the limit along with the
        // extension, so the name must be shortened further to make room.
        ASSERT_TRUE (m.savePresetWithName (typed));

        const auto files = folder.getChildFile ("User").findChildFiles (juce::File::findFiles, true, "*");
        ASSERT_EQ (files.size(), 2);

        for (const auto& file : files)
        {
            EXPECT_LE (utf8Bytes (file.getFileName()), 255);
            EXPECT_LE (utf8Bytes (file.getParentDirectory().getFileName()), 255);
            // Shortening must not lose or add a level: both files lie one folder below "User".
            EXPECT_TRUE (file.getParentDirectory().getParentDirectory() == folder.getChildFile ("User"));
            // The name as typed is the preset's name.
            EXPECT_EQ (presetAt (file).name, name);
        }
    }
}

TEST_F (PresetSave, SaveOverwritesTheCurrentUserPresetInPlace)
{
    // The stored uid is not the one the path would give, so the checks below can tell a uid that
    // was kept from one made anew.
    const auto file = writeNamedPreset ("User/Mine.cz_preset", "Mine", "drive=\"0.25\" is_user=\"1\" uid=\"{AAAAAAAA-0000-0000-0000-000000000001}\"");
    auto& m = makeManager();
    const auto info = presetAt (file);
    ASSERT_TRUE (m.loadPreset (info.itemId));

    setValue ("drive", 0.75f);
    EXPECT_TRUE (m.isCurrentPresetModified());
    // The manager knows of the edit at once, but the combo box's mark is checked only after the
    // pending messages have run.
    runPendingMessages();
    EXPECT_TRUE (combo->presetModified);

    const auto count = m.getItemCount();
    ASSERT_TRUE (m.savePreset());

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getDoubleAttribute ("drive"), 0.75, 1e-6);
    // Sessions and lists refer to a preset by its uid, so overwriting must not replace it with the
    // uid of the path.
    EXPECT_EQ (xml->getStringAttribute ("uid"), info.uid);
    EXPECT_EQ (xml->getStringAttribute ("preset_name"), "Mine");
    EXPECT_EQ (xml->getStringAttribute ("is_user"), "1");

    // Same preset, same ids, no temporary file left, and the mark goes on the next update.
    EXPECT_EQ (processor.getCurrentPresetUid(), info.uid);
    EXPECT_EQ (m.getItemCount(), count);
    EXPECT_FALSE (m.isCurrentPresetModified());
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());
    runPendingMessages();
    EXPECT_FALSE (combo->presetModified);
}

TEST_F (PresetSave, SaveNeverWritesOverTheDefaultOrAFactoryPreset)
{
    // Written without is_user, which makes it a factory preset.
    const auto factory = writeNamedPreset ("Factory.cz_preset", "Factory");
    const auto factoryText = factory.loadFileAsString();
    auto& m = makeManager();

    // Item 1 is the default preset, which has no file. The factory preset has one that could be
    // overwritten, so both refusals are tried.
    for (const int itemId : { 1, presetAt (factory).itemId })
    {
        ASSERT_TRUE (m.loadPreset (itemId));
        setValue ("drive", 0.9f);
        const auto before = listHome();

        EXPECT_FALSE (m.savePreset());
        // The two lists must be equal, so a file that vanished would show as well. They hold names
        // only, which is why the factory file's text is compared separately.
        EXPECT_EQ (listHome(), before);
        EXPECT_EQ (factory.loadFileAsString(), factoryText);
        EXPECT_TRUE (m.isCurrentPresetModified());
    }

    // Without a current preset there is nothing to save either.
    processor.setCurrentPresetUid ("{00000000-0000-0000-0000-00000000DEAD}");
    EXPECT_FALSE (m.savePreset());
}

//==============================================================================
// Failures, each provoked in a way that fails for root too.
class PresetSaveFailure : public PresetManagerFixture
{
protected:
    /** After a failed save: the edits, the current preset and the tree are as before, the
        failure is shown over the editor, and nothing new lies anywhere. */
    void expectNothingLost (const std::set<juce::String>& before, const juce::String& uid, int count,
                            const juce::String& shownFileName)
    {
        // The value 0.6 is fixed here, so a test has to set drive to 0.6 before the save it
        // checks. The list in before must be taken after the obstacle is in place, or the obstacle
        // itself would count as new.
        EXPECT_EQ (processor.getCurrentPresetUid(), uid);
        EXPECT_NEAR (value ("drive"), 0.6f, 1e-6f);
        EXPECT_EQ (manager->getItemCount(), count);
        EXPECT_EQ (added (before, listHome()), std::set<juce::String>());
        EXPECT_EQ (shownMessage(), "Write error!|Unable to write file '" + shownFileName + "'");
    }

    /** Saves the edited default preset as `typed` where the file at `blocker` stands in the
        way, and checks that it fails with nothing lost. */
    PluginPresetManager& saveAsPastAFile (const juce::String& blocker, const juce::String& typed, const juce::String& shownFileName)
    {
        // The obstacle has to be there before the manager is made. It is no preset file, so the
        // list holds just the default preset, hence the count of 1 below.
        write (blocker, "in the way");
        auto& m = makeManager();
        setValue ("drive", 0.6f);
        const auto before = listHome();

        EXPECT_FALSE (m.savePresetWithName (typed));
        expectNothingLost (before, cmn::defaultPresetUid, 1, shownFileName);
        // Returned so that a test can go on to check the same manager.
        return m;
    }

    /** A user preset written at `file`, loaded, then edited. Call through ASSERT_NO_FATAL_FAILURE. */
    void editUserPreset (const juce::File& file, PluginPresetManager::PresetInfo& info)
    {
        writeNamedPreset (file.getRelativePathFrom (folder), "Mine", "drive=\"0.25\" is_user=\"1\"");
        auto& m = makeManager();
        // Handed out through a parameter because ASSERT_TRUE leaves the function with a plain
        // return, which compiles only in a function that returns void.
        info = presetAt (file);
        ASSERT_TRUE (m.loadPreset (info.itemId));
        setValue ("drive", 0.6f);
    }
};

TEST_F (PresetSaveFailure, SaveAsIntoAUserFolderThatIsAFile)
{
    // Returns at once with the box open: no nested modal loop runs.
    EXPECT_TRUE (saveAsPastAFile ("User", "Lead", "Lead.cz_preset").isCurrentPresetModified());
}

TEST_F (PresetSaveFailure, SaveAsThroughAFile)
{
    // "User/a" is a file, so the folder "a/b" can't be made beneath it. The message names the last
    // part of the path, without its folders.
    saveAsPastAFile ("User/a", "a/b/c", "c.cz_preset");
}

TEST_F (PresetSaveFailure, SaveOntoAFolderThatTookThePresetsPlace)
{
    const auto file = folder.getChildFile ("User/Mine.cz_preset");
    PluginPresetManager::PresetInfo info;
    ASSERT_NO_FATAL_FAILURE (editUserPreset (file, info));
    // editUserPreset made this manager. Calling makeManager again would replace it and scan the
    // folder anew.
    auto& m = *manager;

    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory().wasOk());
    // With something inside, the folder can't be removed by a plain delete to make room for the
    // file, and a loss of its contents would show.
    file.getChildFile ("inside").replaceWithText ("x");
    const auto before = listHome();

    EXPECT_FALSE (m.savePreset());
    EXPECT_TRUE (file.isDirectory());
    EXPECT_TRUE (file.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetUid(), info.uid);
    EXPECT_NEAR (value ("drive"), 0.6f, 1e-6f);
    EXPECT_EQ (added (before, listHome()), std::set<juce::String>());
    EXPECT_EQ (shownMessage(), "Write error!|Unable to write file 'Mine.cz_preset'");
}

TEST_F (PresetSaveFailure, SaveWhenThePresetsFolderVanishedRemovesTheTemporaryFile)
{
    // The extra folder "Deep" is what the test takes away, while "User" stays.
    const auto file = folder.getChildFile ("User/Deep/Mine.cz_preset");
    PluginPresetManager::PresetInfo info;
    ASSERT_NO_FATAL_FAILURE (editUserPreset (file, info));
    auto& m = *manager;

    // A regular file now stands where the preset's folder was, so the move cannot succeed.
    ASSERT_TRUE (folder.getChildFile ("User/Deep").deleteRecursively());
    write ("User/Deep", "in the way");
    // Taken with the obstacle in place, so a temporary file left by the failed save is the kind of
    // entry that would show as added.
    const auto before = listHome();

    EXPECT_FALSE (m.savePreset());
    expectNothingLost (before, info.uid, m.getItemCount(), "Mine.cz_preset");
    EXPECT_TRUE (m.isCurrentPresetModified());
}

#if ! JUCE_WINDOWS
TEST_F (PresetSaveFailure, ALinkOutOfUserIsRefusedBeforeAnythingIsCreated)
{
    const auto outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("User").createDirectory().wasOk());
    // Called on the target, with the place of the link as the argument: "User/link" points to the
    // folder outside.
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("User/link"), true));

    auto& m = makeManager();
    setValue ("drive", 0.6f);
    const auto before = listHome();

    // Saving here would first have to create "deeper" beyond the link, so a check made only when
    // the file is written would come too late.
    EXPECT_FALSE (m.savePresetWithName ("link/deeper/x"));
    expectNothingLost (before, cmn::defaultPresetUid, 1, "x.cz_preset");
    // Folders are counted too, as an empty "deeper" would already be a write outside "User".
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
#endif

TEST_F (PresetSaveFailure, WithoutAnEditorTheFailureIsStillReturnedAndNothingIsShown)
{
    write ("User", "not a folder");
    // Without a combo box the manager has no editor to open a message over, so the return value is
    // the only sign of the failure.
    auto& m = makeManager (false);
    setValue ("drive", 0.6f);

    EXPECT_FALSE (m.savePresetWithName ("Lead"));
    EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));
    EXPECT_EQ (shownMessage(), juce::String());
}

TEST_F (PresetSaveFailure, WritePresetFileNeverReplacesWhatIsThere)
{
    const auto existing = write ("User/Taken.cz_preset", "original");
    auto& m = makeManager();
    auto element = m.createPresetXml ("{uid}", "Taken");

    // The last argument keeps the failure silent. The silent call comes first, since a box opened
    // by the other call would still be over the editor and spoil the check for an empty message.
    EXPECT_FALSE (m.writePresetFile (element, existing, true));
    EXPECT_EQ (shownMessage(), juce::String());
    EXPECT_FALSE (m.writePresetFile (element, existing, false));
    EXPECT_EQ (shownMessage(), "Write error!|Unable to write file 'Taken.cz_preset'");
    // The contents are compared after both attempts, as a file that was replaced would still exist
    // under the same name.
    EXPECT_EQ (existing.loadFileAsString(), "original");

    // A folder where the file must go is left alone too.
    const auto folderInTheWay = folder.getChildFile ("User/Dir.cz_preset");
    ASSERT_TRUE (folderInTheWay.createDirectory().wasOk());
    EXPECT_FALSE (m.writePresetFile (element, folderInTheWay, true));
    EXPECT_TRUE (folderInTheWay.isDirectory());
}

//==============================================================================
namespace
{
/** Counts calls and deletions of a save-as callback. */
struct CountingCallback : juce::ModalComponentManager::Callback
{
    // The counters belong to the test and are held by reference, so they can still be read once
    // the callback is gone. Counting in the destructor makes a callback deleted twice or not at
    // all show as a wrong number.
    CountingCallback (int& c, int& d) : calls (c), deletions (d) {}
    ~CountingCallback() override { ++deletions; }
    void modalStateFinished (int) override { ++calls; }

    int& calls;
    int& deletions;
};
}

TEST_F (PresetSave, SaveAsAsksOverTheEditorAndItsCallbackIsDeletedOnce)
{
    int calls = 0, deletions = 0;

    // Without an editor nothing is asked; the callback goes at once, uncalled.
    makeManager (false).savePresetAs (new CountingCallback (calls, deletions));
    // savePresetAs takes ownership even when it can't ask, so the caller has nothing to delete.
    EXPECT_EQ (deletions, 1);
    EXPECT_EQ (calls, 0);

    auto& m = makeManager();
    m.savePresetAs (new CountingCallback (calls, deletions));

    cmn::FullClientDialog* dialog = nullptr;

    for (auto* child : editor.getChildren())
        if (auto* d = dynamic_cast<cmn::FullClientDialog*> (child))
            dialog = d;

    // Fatal, because the next lines use the pointer.
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Preset As");
    EXPECT_NE (dynamic_cast<PluginPresetManager::AskUserAboutPresetName*> (dialog->getContent()), nullptr);
    // Still 1, from the first callback: the second lives as long as its dialog is open.
    EXPECT_EQ (deletions, 1);

    // Closing the dialog unanswered deletes it with its callback, once.
    cmn::FullClientDialog::deleteDialogsOf (editor);
    // Lets anything still queued for the closed dialog run, so that a late call or a second
    // deletion would be counted below.
    runPendingMessages();
    EXPECT_EQ (deletions, 2);
    // A dialog closed from outside is not an answer, so modalStateFinished must not have been
    // called for either callback.
    EXPECT_EQ (calls, 0);
}
