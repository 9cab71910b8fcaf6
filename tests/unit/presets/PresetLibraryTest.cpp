// The preset library against messy folders: copied files that share a uid, files from other
// programs dropped onto the editor, and names typed for Save As.
#include "tests/unit/presets/PresetManagerTestSupport.h"
#include "cmn/core/PresetFolderScan.h"
#include "cmn/ui/PluginPresetManagerDialogs.h"

#include <map>

using namespace copperhaze::test;

namespace
{
using PresetLibrary = PresetManagerFixture;

// The one uid that tests put into a file when they need a clash. A check against it tells whether
// a preset kept its stored uid or was given another.
const juce::String sharedUid = "{11111111-2222-3333-4444-555555555555}";

// A failed read is reported without stopping the test, as the helper has to return a value.
// Comparing raw bytes is stricter than comparing parsed XML: a file rewritten with the same values
// in another layout would still count as changed.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
    return data;
}

/** Every preset's uid by its path relative to the folder; the default preset as "default". */
void collectUids (const juce::XmlElement& parent, const juce::File& folder, std::map<juce::String, juce::String>& uids)
{
    for (auto* preset : parent.getChildIterator())
    {
        // An element without a uid is a group, not a preset. Its presets go into the same map, so
        // the depth of a group shows only in the path.
        if (! preset->hasAttribute ("uid"))
        {
            collectUids (*preset, folder, uids);
            continue;
        }

        const auto path = preset->getStringAttribute ("preset_file");
        // Keys use "/" on every system so that they match the paths in the case table:
        // "Bass\x.cz_preset" becomes "Bass/x.cz_preset". An element with an empty preset_file is
        // the default preset, which has no path to make relative.
        uids[path.isEmpty() ? juce::String ("default") : juce::File (path).getRelativePathFrom (folder).replaceCharacter ('\\', '/')] = preset->getStringAttribute ("uid");
    }
}

/** Each preset of the tree in order, as "tag uid itemId file name", and each group's name. */
juce::StringArray describeTree (const juce::XmlElement& parent)
{
    // Order is part of the result. The lines of a group follow its "[name]" line directly, and the
    // itemId is in each preset's line, so two trees with the same presets in another order or with
    // other numbers compare as different.
    juce::StringArray lines;

    for (auto* child : parent.getChildIterator())
    {
        if (! child->hasAttribute ("uid"))
        {
            lines.add ("[" + child->getTagName() + "]");
            lines.addArray (describeTree (*child));
            continue;
        }

        lines.add (child->getTagName() + " " + child->getStringAttribute ("uid") + " " + child->getStringAttribute ("itemId") + " " + child->getStringAttribute ("preset_file") + " " + child->getStringAttribute ("preset_name"));
    }

    return lines;
}

// Turns a scanned tree into a map that can be compared whole, which the test below uses to hold
// two scans against each other.
std::map<juce::String, juce::String> uidsByFile (const cmn::PresetTree& tree, const juce::File& folder)
{
    std::map<juce::String, juce::String> uids;
    collectUids (tree.getRoot(), folder, uids);
    return uids;
}
}

//==============================================================================
TEST_F (PresetLibrary, SharedUidsStayWithTheFirstFileAndTheOthersGetUidsOfTheirOwnPaths)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> files; // path, stored uid ("" = none)
        std::vector<const char*> keepStoredUid;                   // the rest get their path's uid
    };

    // The uid comes from the full path, which depends on where the test folder lies, so the
    // expected value is worked out here and not written into the table.
    const auto pathUidOf = [this] (const char* path) { return cmn::makePresetUid (folder.getChildFile (path).getFullPathName()); };

    // The order of writing must not matter: "User/a" keeps the uid whether it was written before
    // or after "User/b". Across folders "Bass/x" comes before "User/x", and "A/B/a" before the "a"
    // at the top. In the last case b stores the uid that a gets from its path, so a takes it, b
    // gets the one of its own path, and keepStoredUid is empty.
    const Case cases[] = {
        { "two copies", { { "User/a.cz_preset", sharedUid }, { "User/b.cz_preset", sharedUid } }, { "User/a.cz_preset" } },
        { "written in the other order", { { "User/b.cz_preset", sharedUid }, { "User/a.cz_preset", sharedUid } }, { "User/a.cz_preset" } },
        { "across folders", { { "User/x.cz_preset", sharedUid }, { "Bass/x.cz_preset", sharedUid } }, { "Bass/x.cz_preset" } },
        { "three copies", { { "User/c.cz_preset", sharedUid }, { "User/a.cz_preset", sharedUid }, { "User/b.cz_preset", sharedUid } }, { "User/a.cz_preset" } },
        { "a copy in a deeper folder", { { "a.cz_preset", sharedUid }, { "A/B/a.cz_preset", sharedUid } }, { "A/B/a.cz_preset" } },
        { "a stored uid that is another file's path uid",
          { { "User/a.cz_preset", "" }, { "User/b.cz_preset", cmn::makePresetUid (folder.getChildFile ("User/a.cz_preset").getFullPathName()) } },
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cases reuse the same file names, so a file left from the case before would add an
        // entry and could take the shared uid.
        folder.deleteRecursively();
        folder.createDirectory();

        // The bytes are taken right after writing and before the first scan, so the comparison at
        // the end covers both scans.
        std::map<juce::String, juce::MemoryBlock> written;

        for (const auto& [path, uid] : c.files)
            written[path] = bytesOf (writePreset (path, "drive=\"0.25\" is_user=\"1\"" + (uid.isEmpty() ? juce::String() : " uid=\"" + uid + "\"")));

        const auto first = uidsByFile (cmn::PresetFolderScan::scanTree (*processor.getDefaultStateXml(), folder, ".cz_preset"), folder);
        const auto second = uidsByFile (cmn::PresetFolderScan::scanTree (*processor.getDefaultStateXml(), folder, ".cz_preset"), folder);

        EXPECT_EQ (first, second); // stable across scans
        // One more than the files written, for the default preset: two copies give three entries.
        EXPECT_EQ (first.size(), c.files.size() + 1);

        // A set drops duplicates, so it is as large as the map only if no two presets, the default
        // one included, share a uid.
        std::set<juce::String> distinct;

        for (const auto& [path, uid] : first)
            distinct.insert (uid);

        EXPECT_EQ (distinct.size(), first.size());

        for (const auto& [path, storedUid] : c.files)
        {
            // True for a file that must still have its stored uid. The others must have the uid of
            // their path, also where the stored one was empty.
            const bool keeps = std::find_if (c.keepStoredUid.begin(), c.keepStoredUid.end(), [&] (auto* p) { return path == p; }) != c.keepStoredUid.end();
            EXPECT_EQ (first.at (path), keeps ? storedUid : pathUidOf (path.toRawUTF8())) << path;

            // Listing never rewrites a file.
            EXPECT_EQ (bytesOf (folder.getChildFile (path)), written[path]) << path;
        }
    }
}

TEST_F (PresetLibrary, ACopiedUserPresetIsSavedAndDeletedOnItsOwnAndTheOriginalStaysByteForByte)
{
    const auto original = writeNamedPreset ("User/Lead.cz_preset", "Lead", "drive=\"0.25\" is_user=\"1\" uid=\"" + sharedUid + "\"");
    const auto copy = folder.getChildFile ("User/Lead_copy.cz_preset");
    // The copy has to exist before the manager is made, as the manager lists the folder at that
    // point. Being a byte copy, it carries the same stored uid as the original.
    ASSERT_TRUE (original.copyFileTo (copy));
    const auto originalBytes = bytesOf (original);

    auto& m = makeManager();
    const auto copyInfo = presetAt (copy), originalInfo = presetAt (original);
    // "User/Lead" is listed ahead of "User/Lead_copy", so the original keeps the stored uid and
    // the copy gets another.
    EXPECT_EQ (originalInfo.uid, sharedUid);
    EXPECT_NE (copyInfo.uid, sharedUid);

    // Loading the copy makes the copy current, and the list and combo box show it.
    ASSERT_TRUE (m.loadPreset (copyInfo.itemId));
    runPendingMessages();
    // With a shared uid, a lookup by uid could end at the original. Checking the uid and the combo
    // box's id together shows that both mean the copy.
    EXPECT_EQ (processor.getCurrentPresetUid(), copyInfo.uid);
    EXPECT_EQ (combo->getSelectedId(), copyInfo.itemId);

    // Save writes the copy, never the original.
    setValue ("drive", 0.75f);
    ASSERT_TRUE (m.savePreset());
    EXPECT_EQ (bytesOf (original), originalBytes);
    // The copy is read back from disk: drive was 0.25 in both files, so 0.75 here with unchanged
    // bytes in the original shows which file was written.
    const auto savedCopy = juce::parseXML (copy);
    ASSERT_NE (savedCopy, nullptr);
    EXPECT_NEAR (savedCopy->getDoubleAttribute ("drive"), 0.75, 1e-6);
    EXPECT_FALSE (m.isCurrentPresetModified());

    // Next and previous step past the pair.
    ASSERT_TRUE (m.loadPreset (1));
    std::vector<juce::String> visited;

    // Starting from the default preset, two steps reach both files and end the list. If stepping
    // kept landing on the same preset, hasNextPreset would stay true. The limit of 5 then ends the
    // loop, and the check below fails instead of the test hanging.
    while (m.hasNextPreset() && visited.size() < 5)
    {
        m.selectNextPreset();
        runPendingMessages();
        visited.push_back (processor.getCurrentPresetUid());
    }

    EXPECT_LT (visited.size(), 5u);
    EXPECT_NE (std::find (visited.begin(), visited.end(), originalInfo.uid), visited.end());
    EXPECT_NE (std::find (visited.begin(), visited.end(), copyInfo.uid), visited.end());

    // Delete removes the copy only.
    ASSERT_TRUE (m.deletePreset (copyInfo.uid));
    EXPECT_FALSE (copy.exists());
    EXPECT_EQ (bytesOf (original), originalBytes);
    EXPECT_EQ (presetAt (original).uid, sharedUid);
    EXPECT_EQ (shownMessage(), juce::String());
}

//==============================================================================
TEST_F (PresetLibrary, ImportTakesOnlyThisPluginsPresetsAndMakesThemTheUsers)
{
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    struct Case
    {
        const char* fileName;
        juce::String text;
        bool imported;
    };

    // What decides is the root tag together with at least one parameter that holds a number.
    // "foreign" has a numeric drive under another root, "no values" has the right root but no
    // parameter, and "not a number" has a parameter that can't be read as one. The last two
    // accepted files also hold things that must not survive the import: is_user="0" and child
    // elements.
    const Case cases[] = {
        { "empty.cz_preset", "", false },
        { "text.cz_preset", "just some words", false },
        { "page.cz_preset", header + "<html><body><p drive=\"0.5\">x</p></body></html>", false },
        { "foreign.cz_preset", header + "<OtherSynth drive=\"0.5\" preset_name=\"Other\"/>", false },
        { "no values.cz_preset", header + "<Verkano-CopperhazeEx preset_name=\"Hollow\" colour=\"red\"/>", false },
        { "not a number.cz_preset", header + "<Verkano-CopperhazeEx drive=\"loud\" preset_name=\"Loud\"/>", false },
        { "valid.cz_preset", header + "<Verkano-CopperhazeEx drive=\"0.5\" preset_name=\"Valid\"/>", true },
        { "factory.cz_preset", header + "<Verkano-CopperhazeEx drive=\"0.5\" preset_name=\"Factory\" is_user=\"0\"/>", true },
        { "with children.cz_preset", header + "<Verkano-CopperhazeEx drive=\"0.5\" preset_name=\"Kids\"><a/><b/></Verkano-CopperhazeEx>", true },
    };

    // The source folder lies apart from the preset folder, so a file found under "User" can only
    // have come from the import. getNonexistentSibling picks a name not in use, so a leftover
    // folder doesn't get in the way.
    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dropped").getNonexistentSibling();
    ASSERT_TRUE (outside.createDirectory().wasOk());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        folder.deleteRecursively();
        folder.createDirectory();
        // shownMessage reads the first message box over the editor, and the editor outlives the
        // manager. A box left from a refused file would be taken for the message of this one.
        cmn::FullClientDialog::deleteDialogsOf (editor);
        auto& m = makeManager();
        const auto source = outside.getChildFile (c.fileName);
        ASSERT_TRUE (source.replaceWithText (c.text));
        // Taken after the source file is written, so that the source itself can't show up as an
        // added entry.
        const auto before = listHome();

        m.filesDropped ({ source.getFullPathName() }, 0, 0);
        runPendingMessages();

        const auto userFiles = folder.getChildFile ("User").findChildFiles (juce::File::findFiles, true, "*");

        if (! c.imported)
        {
            EXPECT_EQ (added (before, listHome()), std::set<juce::String>());
            // The one item left is the default preset.
            EXPECT_EQ (m.getItemCount(), 1);
            EXPECT_EQ (shownMessage(), "Import error!|Not a preset of this plug-in, so not imported: '" + juce::String (c.fileName) + "'");
            continue;
        }

        // Fatal, because the lines below index the first file.
        ASSERT_EQ (userFiles.size(), 1);
        const auto xml = juce::parseXML (userFiles[0]);
        ASSERT_NE (xml, nullptr);
        // Holds for "factory" too, which came with is_user="0": the import turns it into a user
        // preset, and without that savePreset would refuse it.
        EXPECT_EQ (xml->getStringAttribute ("is_user"), "1");
        EXPECT_EQ (xml->getNumChildElements(), 0);

        // Listed as the user's own, current, and it can be saved and deleted.
        const auto info = presetAt (userFiles[0]);
        EXPECT_TRUE (info.isUser);
        EXPECT_EQ (processor.getCurrentPresetUid(), info.uid);
        setValue ("drive", 0.1f);
        EXPECT_TRUE (m.savePreset());
        EXPECT_TRUE (m.deletePreset (info.uid));
        // The File object is just a path, so this asks the disk again after the deletion.
        EXPECT_FALSE (userFiles[0].exists());
        EXPECT_EQ (shownMessage(), juce::String());
    }

    outside.deleteRecursively();
}

TEST_F (PresetLibrary, OneDropOfGoodAndBadFilesImportsTheGoodAndNamesTheBadOnce)
{
    // Written without is_user and before the manager is made, so the shared uid already belongs to
    // a listed preset when the twin arrives.
    const auto existing = writeNamedPreset ("Mine.cz_preset", "Mine", "drive=\"0.25\" uid=\"" + sharedUid + "\"");
    auto& m = makeManager();

    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dropped").getNonexistentSibling();
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const auto good = outside.getChildFile ("good.cz_preset"), twin = outside.getChildFile ("twin.cz_preset");
    const auto bad1 = outside.getChildFile ("bad1.cz_preset"), bad2 = outside.getChildFile ("bad2.cz_preset");
    ASSERT_TRUE (good.replaceWithText ("<Verkano-CopperhazeEx drive=\"0.5\" preset_name=\"Good\"/>"));
    ASSERT_TRUE (twin.replaceWithText ("<Verkano-CopperhazeEx drive=\"0.6\" preset_name=\"Twin\" uid=\"" + sharedUid + "\"/>"));
    ASSERT_TRUE (bad1.replaceWithText (""));
    ASSERT_TRUE (bad2.replaceWithText ("<html/>"));

    // Bad files come first and in between, so one that stopped the import would leave Good or Twin
    // out. The message must list the bad ones in the order of the drop.
    m.filesDropped ({ bad1.getFullPathName(), good.getFullPathName(), bad2.getFullPathName(), twin.getFullPathName() }, 0, 0);
    runPendingMessages();

    EXPECT_EQ (shownMessage(), "Import error!|Not a preset of this plug-in, so not imported: 'bad1.cz_preset', 'bad2.cz_preset'");
    // The default preset, Mine, Good and Twin.
    EXPECT_EQ (m.getItemCount(), 4);

    // The twin came in under a uid of its own; the preset that had it keeps it.
    const auto twinFile = folder.getChildFile ("User/Twin.cz_preset");
    // The imported file is named after its preset_name: "twin.cz_preset" arrives as
    // "Twin.cz_preset".
    ASSERT_TRUE (twinFile.existsAsFile());
    EXPECT_NE (presetAt (twinFile).uid, sharedUid);
    EXPECT_EQ (presetAt (existing).uid, sharedUid);
    // Of several imported presets, the last good one in the drop becomes current.
    EXPECT_EQ (processor.getCurrentPresetUid(), presetAt (twinFile).uid);

    // In place, the tree is what a scan of the folder gives.
    const auto inPlace = describeTree (m.getPresetTree());
    m.refresh();
    waitForPresetList (m);
    EXPECT_EQ (describeTree (m.getPresetTree()), inPlace);

    outside.deleteRecursively();
}

//==============================================================================
TEST_F (PresetLibrary, SaveAsNamesAreTakenAsTypedOrRefusedWithNothingWritten)
{
    const juce::String blank = "Save Preset As|Please enter a name for the preset.";
    const juce::String tooDeep = "Save Preset As|A preset can lie at most 15 folders deep.";

    juce::String fifteen, sixteen;

    // Builds "f1/f2/.../f15/" and the same with "f16/" added. The name typed after the last slash
    // is the file, so the first is exactly at the limit and the second one folder past it.
    for (int i = 1; i <= 16; ++i)
    {
        if (i <= 15)
            fifteen += "f" + juce::String (i) + "/";

        sixteen += "f" + juce::String (i) + "/";
    }

    struct Case
    {
        juce::String typed;
        juce::String file; // below User; empty when refused
        juce::String presetName;
        juce::String shown;
    };

    const Case cases[] = {
        { "", {}, {}, blank },
        { "   ", {}, {}, blank },
        { "/", {}, {}, blank },
        { "\\ / ", {}, {}, blank },
        { "a/", "a.cz_preset", "a", {} },
        { "..", {}, {}, blank },
        { "Joe's Lead", "Joe's Lead.cz_preset", "Joe's Lead", {} },
        { "Joe's/Lead", "Joe's/Lead.cz_preset", "Lead", {} },
        { "'a/b'/c", "'a/b'/c.cz_preset", "c", {} },
        { "It's \"hot\"", "It's hot.cz_preset", "It's \"hot\"", {} },
        { fifteen + "Deep", fifteen + "Deep.cz_preset", "Deep", {} },
        { sixteen + "Deeper", {}, {}, tooDeep },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("typed '" + c.typed + "'");
        folder.deleteRecursively();
        folder.createDirectory();
        cmn::FullClientDialog::deleteDialogsOf (editor);
        auto& m = makeManager();
        setValue ("drive", 0.6f);
        const auto before = listHome();
        const auto uidBefore = processor.getCurrentPresetUid();

        // checkTypedName returns the text without the title, so the title is cut off at "|". For
        // an accepted name shown is empty, the cut gives an empty string, and that means no
        // objection.
        EXPECT_EQ (m.checkTypedName (c.typed), c.shown.fromFirstOccurrenceOf ("|", false, false));
        EXPECT_EQ (m.savePresetWithName (c.typed), c.file.isNotEmpty());
        EXPECT_EQ (shownMessage(), c.shown);

        if (c.file.isEmpty())
        {
            EXPECT_EQ (added (before, listHome()), std::set<juce::String>());
            // A refused name must leave the current preset as it was, besides writing nothing.
            EXPECT_EQ (processor.getCurrentPresetUid(), uidBefore);
            EXPECT_EQ (m.getItemCount(), 1);
            continue;
        }

        // Written, listed where a scan lists it, and current.
        const auto file = folder.getChildFile ("User/" + c.file);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        const auto info = presetAt (file);
        EXPECT_EQ (info.name, c.presetName);
        EXPECT_EQ (processor.getCurrentPresetUid(), info.uid);
        EXPECT_EQ (combo->getSelectedId(), info.itemId);

        const auto inPlace = describeTree (m.getPresetTree());
        m.refresh();
        waitForPresetList (m);
        EXPECT_EQ (describeTree (m.getPresetTree()), inPlace);
    }
}

TEST_F (PresetLibrary, TheNamePromptsOkFollowsWhetherTheNameCanBeSaved)
{
    auto& m = makeManager();
    cmn::PluginPresetManager::AskUserAboutPresetName prompt (m, "My preset", nullptr);
    EXPECT_TRUE (prompt.getOkButton().isEnabled());

    // The values switch between allowed and refused, so the button must go on and off again. The
    // texts also differ from one step to the next, so each is a real change to the field.
    for (const auto& [text, enabled] : std::vector<std::pair<juce::String, bool>> { { "  ", false }, { "/", false }, { "a/b", true }, { "", false }, { "Joe's", true } })
    {
        prompt.getNameEditor().setText (text, true);
        runPendingMessages(); // the field tells of a change asynchronously
        EXPECT_EQ (prompt.getOkButton().isEnabled(), enabled) << text;
    }
}

TEST_F (PresetLibrary, SaveAsAndDeleteInACrowdedFolderNumberAndOrderTheListAsAScanWould)
{
    // Names that sort differently by case, by a folder's name against a longer file name
    // ("A" against "A b"), a group that empties, and a new group that becomes the first.
    for (const auto* path : { "A/One.cz_preset", "A b.cz_preset", "a.cz_preset", "B/C/Deep.cz_preset", "B/Side.cz_preset",
                              "User/Mine.cz_preset", "User/z/Last.cz_preset", "User/Z.cz_preset" })
        writeNamedPreset (path, juce::File (path).getFileNameWithoutExtension(), "drive=\"0.25\" is_user=\"1\"");

    auto& m = makeManager();
    const auto fileCount = m.getItemCount();
    // The eight files written above and the default preset.
    ASSERT_EQ (fileCount, 9);

    // Compares the tree after a change in place with a fresh scan. The manager goes on with the
    // scanned tree, so a difference is blamed on the step that made it and isn't carried into the
    // next. Joined into one string, the two trees can be read side by side in a failure.
    const auto expectSameAsAScan = [&] (const juce::String& step) {
        SCOPED_TRACE (step);
        const auto inPlace = describeTree (m.getPresetTree()).joinIntoString ("\n");
        m.refresh();
        waitForPresetList (m);
        EXPECT_EQ (describeTree (m.getPresetTree()).joinIntoString ("\n"), inPlace);
    };

    // These land below "User". "0 first/x" opens a group ahead of the others, "z/Between" goes
    // into a group that exists, and "Mine/Below" makes a folder with the same stem as the file
    // "Mine.cz_preset".
    const juce::StringArray saved { "A", "A b", "a b", "0 first/x", "z/Between", "Mine/Below", "_under", "Zed" };

    for (const auto& name : saved)
    {
        ASSERT_TRUE (m.savePresetWithName (name)) << name;

        // Where names differ only in case, the file system may make one name of two ("a b"
        // beside "A b" on Windows): the new file is then numbered, and the list follows it.
        cmn::PluginPresetManager::PresetInfo made;
        // Looked up by uid and not by path, as the path may have been given a number.
        ASSERT_TRUE (m.findPresetByUid (processor.getCurrentPresetUid(), made)) << name;
        EXPECT_TRUE (made.file.existsAsFile()) << name;
        EXPECT_EQ (combo->getSelectedId(), made.itemId) << name;
        expectSameAsAScan ("saved " + name);
    }

    ASSERT_EQ (m.getItemCount(), fileCount + saved.size());

    // Deleting "A/One" and "User/0 first/x" removes the last preset of a group, so the group's
    // heading must go too. "User/z/Last" leaves "Between" behind, so that group stays.
    for (const auto* path : { "A/One.cz_preset", "User/z/Last.cz_preset", "User/0 first/x.cz_preset", "a.cz_preset", "User/Z.cz_preset" })
    {
        ASSERT_TRUE (m.deletePreset (presetAt (folder.getChildFile (path)).uid)) << path;
        expectSameAsAScan (juce::String ("deleted ") + path);
    }
}
