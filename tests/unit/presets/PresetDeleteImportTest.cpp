// Deleting user presets and importing dropped preset files.
#include "tests/unit/presets/PresetManagerTestSupport.h"

using namespace copperhaze::test;
using cmn::PluginPresetManager;

using PresetDelete = PresetManagerFixture;
using PresetImport = PresetManagerFixture;

namespace
{
const juce::String userAttributes = "drive=\"0.25\" is_user=\"1\"";
}

TEST_F (PresetDelete, DeletingTheCurrentPresetLoadsItsNeighbour)
{
    // User holds a, b, c with ids 2, 3, 4: deleting b goes to c, deleting c (the last) goes to a.
    const auto a = writeNamedPreset ("User/a.cz_preset", "A", "drive=\"0.1\" is_user=\"1\"");
    // Each of the three has a drive of its own, so the value after a deletion tells which file was
    // really loaded: 0.3 stands for C and 0.1 for A.
    const auto b = writeNamedPreset ("User/b.cz_preset", "B", "drive=\"0.2\" is_user=\"1\"");
    const auto c = writeNamedPreset ("User/c.cz_preset", "C", "drive=\"0.3\" is_user=\"1\"");
    auto& m = makeManager();
    // The uids are read now because the deletions below change the list: b loses its entry and C
    // moves from id 4 to id 3, while a uid stays with its preset.
    const auto uidA = presetAt (a).uid, uidB = presetAt (b).uid, uidC = presetAt (c).uid;

    ASSERT_TRUE (m.loadPreset (presetAt (b).itemId));
    ASSERT_TRUE (m.deletePreset (uidB));
    EXPECT_FALSE (b.exists());
    EXPECT_EQ (processor.getCurrentPresetUid(), uidC);
    EXPECT_NEAR (value ("drive"), 0.3f, 1e-6f);
    EXPECT_EQ (m.getItemCount(), 3);
    EXPECT_EQ (comboList(), juce::StringArray ({ "default=1", "[User]", "A=2", "C=3" }));
    EXPECT_EQ (combo->getSelectedId(), 3);

    // C is now both the current and the last preset, so there is no next one to move to and the
    // choice falls back to A. That leaves two items, default and A.
    ASSERT_TRUE (m.deletePreset (uidC));
    EXPECT_EQ (processor.getCurrentPresetUid(), uidA);
    EXPECT_NEAR (value ("drive"), 0.1f, 1e-6f);
    EXPECT_EQ (m.getItemCount(), 2);
    EXPECT_EQ (shownMessage(), juce::String());
}

TEST_F (PresetDelete, DeletingAnotherPresetLeavesTheCurrentStateAlone)
{
    const auto a = writeNamedPreset ("User/a.cz_preset", "A", userAttributes);
    auto& m = makeManager();
    setValue ("drive", 0.9f);

    ASSERT_TRUE (m.deletePreset (presetAt (a).uid));
    EXPECT_FALSE (a.exists());
    EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));
    EXPECT_NEAR (value ("drive"), 0.9f, 1e-6f);
    EXPECT_EQ (m.getItemCount(), 1);
}

TEST_F (PresetDelete, RefusedDeletionsChangeNothing)
{
    // change is null when the file stays as written. shown is the dialog's title and text joined
    // by a bar, or empty where the refusal must be silent.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> change; // done to the preset's file after the scan
        const char* shown;
    };

    // The first two cases are refused without a dialog. In the other four the list still describes
    // the preset but the file behind it has changed, so the refusal has to come from looking at
    // the file again when deleting.
    const Case cases[] = {
        { "a factory preset", nullptr, "" },
        { "an unknown uid", nullptr, "" },
        { "the file now holds another uid",
          [] (const juce::File& f) { f.replaceWithText ("<X is_user=\"1\" uid=\"{99999999-9999-9999-9999-999999999999}\"/>"); },
          "Delete error!|The file 'p.cz_preset' holds another preset now" },
        { "the file is gone", [] (const juce::File& f) { f.deleteFile(); },
          "Delete error!|Unable to find preset file 'p.cz_preset'" },
        { "a folder took the file's place",
          [] (const juce::File& f) { f.deleteFile(); f.getChildFile ("x").create(); },
          "Delete error!|Unable to find preset file 'p.cz_preset'" },
        { "the file is no preset any more", [] (const juce::File& f) { f.replaceWithText ("garbage"); },
          "Delete error!|Unable to find preset file 'p.cz_preset'" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        folder.createDirectory();
        const juce::String what (c.what);
        const auto isFactory = what == "a factory preset";
        const auto file = writeNamedPreset (isFactory ? "p.cz_preset" : "User/p.cz_preset", "P",
                                            isFactory ? juce::String ("drive=\"0.25\"") : userAttributes);
        // Q is there as a neighbour: a deletion that wrongly went ahead would have a preset to
        // move on to, and the current uid would change.
        writeNamedPreset ("User/q.cz_preset", "Q", userAttributes);
        auto& m = makeManager();
        const auto info = presetAt (file);
        ASSERT_TRUE (m.loadPreset (info.itemId));
        // 0.6 differs from the 0.25 stored in both files, so reloading P or moving on to Q would
        // overwrite it and be noticed.
        setValue ("drive", 0.6f);

        if (c.change != nullptr)
            c.change (file);

        // Taken after the change above, so that only what deletePreset does to the disk or the
        // tree can make a difference.
        const auto before = listHome();
        const auto tree = m.getPresetTree().toString();

        EXPECT_FALSE (m.deletePreset (what == "an unknown uid" ? juce::String ("{00000000-0000-0000-0000-000000000000}") : info.uid));
        EXPECT_EQ (listHome(), before);
        EXPECT_EQ (m.getPresetTree().toString(), tree);
        EXPECT_EQ (processor.getCurrentPresetUid(), info.uid);
        EXPECT_NEAR (value ("drive"), 0.6f, 1e-6f);
        EXPECT_EQ (shownMessage(), juce::String (c.shown));
        cmn::FullClientDialog::deleteDialogsOf (editor);
    }
}

TEST_F (PresetDelete, APresetWithoutAStoredUidIsKnownByItsPath)
{
    const auto file = writeNamedPreset ("User/plain.cz_preset", "Plain", userAttributes);
    auto& m = makeManager();

    ASSERT_TRUE (m.loadPreset (presetAt (file).itemId));
    // The uid is rebuilt here from the full path alone, which is how a preset whose file stores
    // none is identified. The same file at another path would therefore have another uid.
    EXPECT_TRUE (m.deletePreset (cmn::makePresetUid (file.getFullPathName())));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));
}

//==============================================================================
TEST_F (PresetImport, OnlyPresetFilesInterestADrag)
{
    auto& m = makeManager();
    const juce::String home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    EXPECT_TRUE (m.isInterestedInFiles ({ home + "/x.cz_preset" }));
    // One matching file among others is enough, and the extension is compared without regard to
    // case.
    EXPECT_TRUE (m.isInterestedInFiles ({ home + "/a.txt", home + "/X.CZ_PRESET" }));
    // The extension has to end the name of the file itself: .bak after it does not count, nor does
    // a folder called folder.cz_preset further up the path.
    EXPECT_FALSE (m.isInterestedInFiles ({ home + "/a.txt", home + "/b.cz_preset.bak" }));
    EXPECT_FALSE (m.isInterestedInFiles ({ home + "/folder.cz_preset/plain" }));
    EXPECT_FALSE (m.isInterestedInFiles ({}));
}

TEST_F (PresetImport, DroppedFilesGetUniqueNamesAndUidsAndTheLastIsSelected)
{
    const juce::String takenUid = "{12345678-1234-1234-1234-123456789012}";
    writeNamedPreset ("Lead.cz_preset", "Lead", "drive=\"0.1\" uid=\"" + takenUid + "\"");
    auto& m = makeManager();

    const auto drops = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("drops");
    auto dropped = [&] (const juce::String& name, const juce::String& text) {
        const auto file = drops.getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file.getFullPathName();
    };

    // The first three all ask for the name Lead and become Lead(1), Lead(2) and Lead(3). One
    // repeats the uid of the existing Lead, two brings a free uid, and three repeats that of two,
    // so a clash inside the same drop is covered as well. nouid has no name and becomes
    // dropped_preset; default has an empty name and the default preset's uid, and becomes My
    // Preset. The text file is passed over without a message.
    const juce::StringArray paths {
        dropped ("one.cz_preset", "<Verkano-CopperhazeEx drive=\"0.2\" preset_name=\"Lead\" uid=\"" + takenUid + "\"/>"),
        dropped ("two.cz_preset", "<Verkano-CopperhazeEx drive=\"0.3\" preset_name=\"Lead\" uid=\"{ABCDEF00-0000-0000-0000-000000000000}\"/>"),
        dropped ("three.cz_preset", "<Verkano-CopperhazeEx drive=\"0.4\" preset_name=\"Lead\" uid=\"{ABCDEF00-0000-0000-0000-000000000000}\"/>"),
        dropped ("nouid.cz_preset", "<Verkano-CopperhazeEx drive=\"0.5\" is_user=\"1\"/>"),
        dropped ("default.cz_preset", "<Verkano-CopperhazeEx drive=\"0.6\" preset_name=\"\" uid=\"" + juce::String (cmn::defaultPresetUid) + "\"/>"),
        dropped ("ignored.txt", "<Verkano-CopperhazeEx drive=\"0.7\"/>"),
        drops.getChildFile ("missing.cz_preset").getFullPathName(),
        dropped ("broken.cz_preset", "this is no XML"),
    };

    // An edited preset would keep the import from loading anything, so the selection checks at the
    // end depend on this.
    ASSERT_FALSE (m.isCurrentPresetModified());
    m.filesDropped (paths, 10, 10);
    EXPECT_FALSE (m.isCurrentPresetModified()) << m.getPresetTree().toString();
    runPendingMessages();

    // What is no preset of this plug-in is refused, named in one message.
    EXPECT_EQ (shownMessage(), "Import error!|Not a preset of this plug-in, so not imported: 'missing.cz_preset', 'broken.cz_preset'");
    const auto imported = folder.getChildFile ("User").findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (imported.size(), 5);

    // Every preset of the tree has a uid of its own, and the names are unique too.
    std::set<juce::String> uids, names;

    for (auto* preset : presetsOf (m.getPresetTree()))
    {
        EXPECT_TRUE (uids.insert (preset->getStringAttribute ("uid")).second) << preset->getStringAttribute ("uid");
        EXPECT_TRUE (preset->getStringAttribute ("uid").isNotEmpty());
        // Lower case makes names that differ only in case fall together, as their files would on a
        // case-insensitive disk.
        names.insert (preset->getStringAttribute ("preset_name").toLowerCase());
    }

    // Seven is the default preset, Lead and the five imports.
    EXPECT_EQ (uids.size(), 7u);
    EXPECT_EQ (names, (std::set<juce::String> { "default", "lead", "lead(1)", "lead(2)", "lead(3)",
                                                "dropped_preset", "my preset" }));

    // Lead(1) arrived with the uid of Lead, so a new one was made from the path of the imported
    // copy. Lead(2) keeps the free uid it brought, and Lead(3), coming after it with the same one,
    // has to give it up.
    const auto first = presetAt (folder.getChildFile ("User/Lead(1).cz_preset"));
    EXPECT_EQ (first.uid, cmn::makePresetUid (folder.getChildFile ("User/Lead(1).cz_preset").getFullPathName()));
    EXPECT_EQ (presetAt (folder.getChildFile ("User/Lead(2).cz_preset")).uid, "{ABCDEF00-0000-0000-0000-000000000000}");
    EXPECT_NE (presetAt (folder.getChildFile ("User/Lead(3).cz_preset")).uid, "{ABCDEF00-0000-0000-0000-000000000000}");

    // Imported presets are the user's own, so that they can be saved and deleted.
    const auto noUid = juce::parseXML (folder.getChildFile ("User/dropped_preset.cz_preset"));
    ASSERT_NE (noUid, nullptr);
    EXPECT_EQ (noUid->getTagName(), "Verkano-CopperhazeEx");
    EXPECT_EQ (noUid->getStringAttribute ("is_user"), "1");
    // The dropped file had no is_user attribute, so the import must have marked it.
    EXPECT_TRUE (presetAt (folder.getChildFile ("User/Lead(1).cz_preset")).isUser);
    EXPECT_FALSE (folder.getChildFile ("User/dropped_preset(1).cz_preset").exists());

    // The last one written is selected.
    const auto last = presetAt (folder.getChildFile ("User/My Preset.cz_preset"));
    EXPECT_EQ (processor.getCurrentPresetUid(), last.uid);
    EXPECT_EQ (combo->getSelectedId(), last.itemId);
}

TEST_F (PresetImport, ADropIntoAnUnwritableUserFolderChangesNothing)
{
    // A plain file with the folder's name blocks it for any user, whereas removed write permission
    // would not stop the superuser.
    write ("User", "a file, not a folder");
    auto& m = makeManager();
    const auto drop = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("d.cz_preset");
    drop.replaceWithText ("<Verkano-CopperhazeEx drive=\"0.5\" preset_name=\"D\"/>");
    const auto before = listHome();
    const auto tree = m.getPresetTree().toString();

    m.filesDropped ({ drop.getFullPathName() }, 0, 0);
    runPendingMessages();

    EXPECT_EQ (listHome(), before);
    EXPECT_EQ (m.getPresetTree().toString(), tree);
    EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));
}

TEST_F (PresetImport, DroppingOnAModifiedPresetDoesNotLoadWithoutAsking)
{
    auto& m = makeManager();
    setValue ("drive", 0.9f);
    // Without this the drop would be free to load D, and the checks on drive and uid would test
    // nothing.
    ASSERT_TRUE (m.isCurrentPresetModified());

    const auto drop = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("d.cz_preset");
    drop.replaceWithText ("<Verkano-CopperhazeEx drive=\"0.5\" preset_name=\"D\"/>");
    m.filesDropped ({ drop.getFullPathName() }, 0, 0);
    runPendingMessages();

    // Imported, but the edits stay: the question needs the frame's editor, which is not here.
    EXPECT_TRUE (folder.getChildFile ("User/D.cz_preset").existsAsFile());
    EXPECT_EQ (m.getItemCount(), 2);
    EXPECT_NEAR (value ("drive"), 0.9f, 1e-6f);
    EXPECT_EQ (processor.getCurrentPresetUid(), juce::String (cmn::defaultPresetUid));
}
