// The preset tree built from a real folder of preset files.
#include "tests/unit/presets/PresetTestSupport.h"

using namespace copperhaze::test;
using cmn::PluginPresetManager;

using PresetTree = PresetFolderFixture;

// The default preset is built in, so it is there without any file. It gets tag preset1 and item id
// 1, and file presets are numbered from 2.
TEST_F (PresetTree, AnEmptyFolderHoldsOnlyTheDefaultPreset)
{
    PluginPresetManager manager (processor);
    // The tree and the item count may be read only after this wait, because the list is not ready
    // as soon as the manager is constructed.
    waitForPresetList (manager);
    const auto& tree = manager.getPresetTree();

    ASSERT_EQ (tree.getNumChildElements(), 1);
    EXPECT_EQ (manager.getItemCount(), 1);

    const auto& preset = *tree.getChildElement (0);
    EXPECT_EQ (preset.getTagName(), "preset1");
    EXPECT_EQ (preset.getStringAttribute ("uid"), cmn::defaultPresetUid);
    EXPECT_EQ (preset.getStringAttribute ("itemId"), "1");
    EXPECT_EQ (preset.getStringAttribute ("preset_name"), "default");
    EXPECT_EQ (preset.getStringAttribute ("is_user"), "0");
    EXPECT_FALSE (preset.hasAttribute ("preset_file"));

    // Every value of the default state.
    const auto& defaults = *processor.getDefaultStateXml();
    for (int i = 0; i < defaults.getNumAttributes(); ++i)
        EXPECT_EQ (preset.getStringAttribute (defaults.getAttributeName (i)), defaults.getAttributeValue (i));

    const auto info = PluginPresetManager::readPresetInfo (preset);
    EXPECT_EQ (info.uid, cmn::defaultPresetUid);
    EXPECT_EQ (info.itemId, 1);
    EXPECT_EQ (info.name, "default");
    EXPECT_EQ (info.file, juce::File());
    EXPECT_FALSE (info.isUser);
    EXPECT_FALSE (info.modified);
}

// Only the last extension counts, and its case does not: d.cz_preset.bak ends in .bak and is left
// out. The two matching files and the default make three items.
TEST_F (PresetTree, FilesArePresetsByTheirExtensionInAnyCase)
{
    writePreset ("a.cz_preset");
    writePreset ("B.CZ_PRESET");
    writePreset ("c.txt");
    writePreset ("d.cz_preset.bak");

    PluginPresetManager manager (processor);

    waitForPresetList (manager);
    EXPECT_EQ (manager.getItemCount(), 3);
    EXPECT_EQ (tagsOf (manager.getPresetTree()), juce::StringArray ({ "preset1", "preset2", "preset3" }));
    // The listing is sorted by name before numbering: "B..." comes before "a..." byte-wise.
    EXPECT_EQ (manager.getPresetTree().getChildByName ("preset2")->getStringAttribute ("preset_file"),
               folder.getChildFile ("B.CZ_PRESET").getFullPathName());
}

// Two orders are at work. Ids follow the file names, while siblings sort by their tag as text, so
// preset10 comes before preset2 although its id is higher.
TEST_F (PresetTree, NumberingFollowsTheNamesAndSortingFollowsTheTagText)
{
    // Written in reverse, so that creation order cannot be what the numbering follows.
    for (int i = 11; i >= 1; --i)
        writePreset ("p" + juce::String (i).paddedLeft ('0', 2) + ".cz_preset");

    PluginPresetManager manager (processor);

    waitForPresetList (manager);
    const auto& tree = manager.getPresetTree();
    EXPECT_EQ (manager.getItemCount(), 12);
    EXPECT_EQ (tagsOf (tree), juce::StringArray ({ "preset1", "preset10", "preset11", "preset12", "preset2", "preset3",
                                                   "preset4", "preset5", "preset6", "preset7", "preset8", "preset9" }));

    for (int id = 2; id <= 12; ++id)
    {
        // Looked up by tag rather than by position, because position in the tree does not follow
        // the id.
        const auto* preset = tree.getChildByName ("preset" + juce::String (id));
        ASSERT_NE (preset, nullptr);
        EXPECT_EQ (preset->getIntAttribute ("itemId"), id);
        // The default takes id 1, so p01 has id 2 and p11 has id 12. The zero padding makes name
        // order equal to number order.
        EXPECT_EQ (juce::File (preset->getStringAttribute ("preset_file")).getFileName(),
                   "p" + juce::String (id - 1).paddedLeft ('0', 2) + ".cz_preset");
    }
}

TEST_F (PresetTree, DefaultFirstThenFullGroupsThenPresetsAndUserLast)
{
    writePreset ("Bass/x.cz_preset");
    writePreset ("user/x.cz_preset");
    writePreset ("Amp/x.cz_preset");
    writePreset ("r1.cz_preset");
    writePreset ("r2.cz_preset");
    // An empty folder whose name looks like a preset tag. It is not sorted with the full groups
    // but among the presets by its text, between preset1 and preset4. It uses up no id, so r1
    // still gets 4.
    folder.getChildFile ("preset3x").createDirectory();

    PluginPresetManager manager (processor);

    waitForPresetList (manager);
    const auto& tree = manager.getPresetTree();

    // Listed by name: Amp, Bass, preset3x, r1, r2, user; numbered depth first in that order.
    EXPECT_EQ (tagsOf (tree), juce::StringArray ({ "preset1", "Amp", "Bass", "preset3x", "preset4", "preset5", "user" }));
    EXPECT_EQ (tagsOf (*tree.getChildByName ("Amp")), juce::StringArray ("preset2"));
    EXPECT_EQ (tagsOf (*tree.getChildByName ("Bass")), juce::StringArray ("preset3"));
    // user/x was numbered last and the folder is also sorted last. Its lower-case name is enough
    // for the User rule.
    EXPECT_EQ (tagsOf (*tree.getChildByName ("user")), juce::StringArray ("preset6"));
    EXPECT_EQ (tree.getChildByName ("preset3x")->getNumChildElements(), 0);
    EXPECT_EQ (manager.getItemCount(), 6);
}

// A uid stored in the file stays with it when it is moved or renamed. Without one, the uid is made
// from the full path: it is the same after each refresh, but a rename changes it.
TEST_F (PresetTree, UidsComeFromTheFileOrElseFromItsPath)
{
    const auto plain = writePreset ("plain.cz_preset");
    const auto stored = writePreset ("stored.cz_preset", "drive=\"0.1\" uid=\"{00000000-1111-2222-3333-444444444444}\"");

    juce::String plainUid;
    {
        PluginPresetManager manager (processor);
        waitForPresetList (manager);
        plainUid = findByFile (manager.getPresetTree(), plain)->getStringAttribute ("uid");
        EXPECT_EQ (plainUid, cmn::makePresetUid (plain.getFullPathName()));
        EXPECT_EQ (findByFile (manager.getPresetTree(), stored)->getStringAttribute ("uid"),
                   "{00000000-1111-2222-3333-444444444444}");

        manager.refresh();

        waitForPresetList (manager);
        // The refresh builds the list again, and the same path must give the same uid, or the
        // processor's current uid would stop matching its preset.
        EXPECT_EQ (findByFile (manager.getPresetTree(), plain)->getStringAttribute ("uid"), plainUid);
    }

    const auto renamedPlain = folder.getChildFile ("renamed.cz_preset");
    const auto renamedStored = folder.getChildFile ("moved/stored.cz_preset");
    // The first manager is already gone, so the second one learns the new paths only from disk.
    ASSERT_TRUE (plain.moveFileTo (renamedPlain));
    ASSERT_TRUE (renamedStored.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (stored.moveFileTo (renamedStored));

    PluginPresetManager manager (processor);

    waitForPresetList (manager);
    EXPECT_NE (findByFile (manager.getPresetTree(), renamedPlain)->getStringAttribute ("uid"), plainUid);
    EXPECT_EQ (findByFile (manager.getPresetTree(), renamedStored)->getStringAttribute ("uid"),
               "{00000000-1111-2222-3333-444444444444}");
}

// The default uid is reserved for the built-in preset. A file that carries it gets the uid of its
// path instead, in the tree only, so uids stay distinct and the file keeps its text.
TEST_F (PresetTree, AFileClaimingTheDefaultUidIsListedUnderItsPathAndLeftAlone)
{
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<X drive=\"0.9\" uid=\"" + juce::String (cmn::defaultPresetUid) + "\"/>\r\n";
    std::vector<juce::File> files;

    // Even numbers go to the root and odd ones to Group, 100 files in each, so both levels are
    // checked with many siblings.
    for (int i = 0; i < 200; ++i)
        files.push_back (write ((i % 2 == 0 ? "" : "Group/") + juce::String (i) + ".cz_preset", text));

    // Empty folders whose names tie with each other ignoring case.
    for (auto* name : { "same", "SAME", "Same" })
        folder.getChildFile (name).createDirectory();

    PluginPresetManager manager (processor);

    waitForPresetList (manager);
    const auto& tree = manager.getPresetTree();

    const auto presets = presetsOf (tree);
    // The 200 files and the default preset; none of the files is dropped for its duplicate uid.
    ASSERT_EQ (presets.size(), 201u);
    EXPECT_EQ (tree.getChildElement (0)->getStringAttribute ("uid"), cmn::defaultPresetUid);

    for (const auto& file : files)
    {
        const auto* preset = findByFile (tree, file);
        ASSERT_NE (preset, nullptr);
        EXPECT_EQ (preset->getStringAttribute ("uid"), cmn::makePresetUid (file.getFullPathName()));
        EXPECT_EQ (file.loadFileAsString(), text) << "the file is not rewritten";
    }

    // Every level is in order.
    std::function<void (const juce::XmlElement&)> expectSorted = [&] (const juce::XmlElement& parent) {
        const juce::XmlElement* previous = nullptr;

        for (auto* child : parent.getChildIterator())
        {
            if (previous != nullptr)
            {
                // Zero is allowed, since siblings may tie.
                EXPECT_LE (cmn::comparePresetElements (previous, child), 0)
                    << previous->getTagName() << " before " << child->getTagName();
            }

            expectSorted (*child);
            previous = child;
        }
    };

    expectSorted (tree);
}

// Sorting with an order that is not strict and weak is undefined behaviour in the standard
// library. So the comparison is tried on all triples of 14 awkward elements, 2744 in total,
// instead of trusting a few sorted examples.
TEST_F (PresetTree, TheOrderIsAStrictWeakOrderingForAnySiblings)
{
    juce::OwnedArray<juce::XmlElement> elements;
    // Appends an element, which the array owns and deletes. The checks at the end of the test pick
    // elements by index, so new ones belong after the last add call.
    auto add = [&] (const juce::String& tag, const juce::String& uid = {}, bool withChild = false,
                    const juce::String& folderName = {}) -> juce::XmlElement& {
        auto* e = elements.add (new juce::XmlElement (tag));
        if (uid.isNotEmpty())
            e->setAttribute ("uid", uid);
        if (withChild)
            e->createNewChildElement ("preset9");
        if (folderName.isNotEmpty())
            e->setAttribute (PluginPresetManager::groupNameAttribute, folderName);
        return *e;
    };

    add ("preset1", cmn::defaultPresetUid);
    add ("preset7", cmn::defaultPresetUid); // a second claim of the default uid
    add ("User");
    add ("user", {}, true);
    add ("USER", {}, true);
    add ("Bass", {}, true);
    add ("bass", {}, true);
    add ("Amp");
    add ("preset2", "{A}");
    add ("preset2", "{B}");
    add ("PRESET2", "{C}");
    // A preset that also has a child, so the rule for presets and the rule for full groups both
    // seem to apply.
    add ("preset10", "{D}", true);
    add ("_01_Bass", {}, true, "01 Bass");
    // The tag says My_Presets but the folder name in the attribute is User, and the attribute must
    // decide.
    add ("My_Presets", {}, false, "User");

    auto less = [] (const juce::XmlElement* a, const juce::XmlElement* b) { return cmn::comparePresetElements (a, b) < 0; };
    // Two elements tie when neither comes before the other.
    auto equivalent = [&] (const juce::XmlElement* a, const juce::XmlElement* b) { return ! less (a, b) && ! less (b, a); };

    for (auto* a : elements)
    {
        EXPECT_FALSE (less (a, a)) << a->getTagName();
        // A missing element compares as equal, so null does not crash the comparison.
        EXPECT_EQ (cmn::comparePresetElements (a, nullptr), 0);

        for (auto* b : elements)
        {
            // Swapping the arguments must give exactly the negated number, not just the opposite
            // sign.
            EXPECT_EQ (cmn::comparePresetElements (a, b), -cmn::comparePresetElements (b, a))
                << a->getTagName() << " / " << b->getTagName();

            for (auto* c : elements)
            {
                if (less (a, b) && less (b, c))
                {
                    EXPECT_TRUE (less (a, c)) << a->getTagName() << " < " << b->getTagName() << " < " << c->getTagName();
                }

                // Ties must carry over too: if a ties with b and b with c, then a ties with c.
                // Rules that mix names, uids and children can break this even while the plain
                // order holds.
                if (equivalent (a, b) && equivalent (b, c))
                {
                    EXPECT_TRUE (equivalent (a, c));
                }
            }
        }
    }

    // The rules still hold: default first, full groups, then presets by tag, "User" last.
    EXPECT_LT (cmn::comparePresetElements (elements[0], elements[5]), 0);
    // Bass has a child and Amp has none, so Bass comes first although Amp is earlier in the
    // alphabet.
    EXPECT_LT (cmn::comparePresetElements (elements[5], elements[7]), 0);
    EXPECT_LT (cmn::comparePresetElements (elements[11], elements[8]), 0) << "a preset with children sorts with the groups";
    // This User folder is empty and still comes after the presets: the User rule does not depend
    // on content.
    EXPECT_GT (cmn::comparePresetElements (elements[2], elements[8]), 0);
    EXPECT_GT (cmn::comparePresetElements (elements[13], elements[8]), 0) << "a folder named User by its attribute";
}

// A space, a leading digit or an ampersand cannot stand in an XML tag as written. The tag is then
// a changed form of the name, and the real name is kept in an attribute. Lead is a valid tag and
// needs no attribute.
TEST_F (PresetTree, FolderNamesThatAreNoXmlTagsKeepTheirNameInAnAttribute)
{
    for (auto* name : { "01 Bass", "My Presets", "a&b", "User", "Lead" })
        writePreset (juce::String (name) + "/p.cz_preset");

    PluginPresetManager manager (processor);

    waitForPresetList (manager);
    const auto& tree = manager.getPresetTree();

    juce::StringArray names;

    for (auto* child : tree.getChildIterator())
    {
        EXPECT_TRUE (juce::XmlElement::isValidXmlName (child->getTagName())) << child->getTagName();
        // Gives the folder's real name where one is stored and the tag otherwise, which is why the
        // default appears as preset1.
        names.add (cmn::getPresetElementName (*child));
    }

    // Sorting uses the real names and ignores case, so a&b comes before Lead.
    EXPECT_EQ (names, juce::StringArray ({ "preset1", "01 Bass", "a&b", "Lead", "My Presets", "User" }));
    EXPECT_FALSE (tree.getChildByName ("Lead")->hasAttribute (PluginPresetManager::groupNameAttribute));
    EXPECT_EQ (presetsOf (tree).size(), 6u);
}

TEST_F (PresetTree, NamesOutsideAsciiAreReadAndEnteredOnce)
{
    // The paths go from JUCE's strings to the system's own encoding of file names and back
    // (UTF-16 on Windows): a lossy conversion would lose the file or the folder here.
    const auto groupName = juce::String::fromUTF8 (u8"B\u00e4sse \u2713 \u97f3");
    const auto file = writePreset (groupName + "/" + juce::String::fromUTF8 (u8"W\u00e4rme \u2713.cz_preset"),
                                   "drive=\"0.5\"");
    const auto group = file.getParentDirectory();

    // The tag and the missing drive value show afterwards that the load really replaced the
    // content.
    juce::XmlElement target ("before");
    ASSERT_TRUE (cmn::loadPresetFile (file, target));
    EXPECT_EQ (target.getStringAttribute ("drive"), "0.5");

    const auto realPath = cmn::getRealFolderPath (group);
    EXPECT_TRUE (realPath.endsWith (groupName)) << realPath;
    // The path must lead back to the file on disk, not merely look right as text.
    EXPECT_TRUE (juce::File (realPath).getChildFile (file.getFileName()).existsAsFile()) << realPath;

    PluginPresetManager manager (processor);

    waitForPresetList (manager);
    const auto* preset = findByFile (manager.getPresetTree(), file);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getStringAttribute ("drive"), "0.5");
    // One file and the default. A third preset would mean that the folder was entered twice under
    // two spellings of its name.
    EXPECT_EQ (presetsOf (manager.getPresetTree()).size(), 2u);
}

TEST_F (PresetTree, AUserPresetFileHasTheSpecifiedLayout)
{
    // 0.75 has an exact binary form, so it can be compared as text after the round trip.
    processor.parameters.getParameter ("drive")->setValueNotifyingHost (0.75f);

    auto element = PluginPresetManager::createPresetXml (processor, "{00000000-0000-0000-0000-000000000001}", "Lead");
    element.setAttribute ("is_user", "1");
    const auto file = folder.getChildFile ("User/Lead.cz_preset");
    // JUCE's create also makes the missing User folder, which writing the element relies on.
    ASSERT_TRUE (file.create().wasOk());
    ASSERT_TRUE (element.writeTo (file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("<Verkano-CopperhazeEx "));

    auto read = juce::parseXML (text);
    ASSERT_NE (read, nullptr);
    // Attributes keep the order in which they were set: the parameter values, then the uid and the
    // name given to createPresetXml, and is_user last because the test adds it afterwards.
    const juce::StringArray expectedOrder { "in_level", "bypass", "out_level", "warmth", "drive", "extra_heat",
                                            "level", "uid", "preset_name", "is_user" };
    // Asserted first because the loop below reads attributes by position.
    ASSERT_EQ (read->getNumAttributes(), expectedOrder.size());

    for (int i = 0; i < expectedOrder.size(); ++i)
        EXPECT_EQ (read->getAttributeName (i), expectedOrder[i]);

    EXPECT_EQ (read->getStringAttribute ("drive"), "0.75");
    EXPECT_EQ (read->getNumChildElements(), 0);

    PluginPresetManager manager (processor);

    waitForPresetList (manager);
    const auto* preset = findByFile (manager.getPresetTree(), file);
    ASSERT_NE (preset, nullptr);
    const auto info = PluginPresetManager::readPresetInfo (*preset);
    EXPECT_EQ (info.name, "Lead");
    EXPECT_EQ (info.uid, "{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ (info.file, file);
    // The flag was written to the file as is_user and is read back from there.
    EXPECT_TRUE (info.isUser);
    EXPECT_EQ (info.itemId, 2);
}

// A load either replaces the whole target, with tag, attributes and children, or changes nothing.
// The root's tag is not checked, so a file with the root Any loads as well.
TEST_F (PresetTree, LoadingAFileCopiesItsRootOrLeavesTheTargetAlone)
{
    const auto good = write ("good.cz_preset", "<Any drive=\"0.5\"><child a=\"1\"/></Any>");
    const auto bad = write ("bad.cz_preset", "drive=0.5, no markup at all");

    juce::XmlElement target ("before");
    target.setAttribute ("keep", "1");

    EXPECT_FALSE (cmn::loadPresetFile (bad, target));
    EXPECT_EQ (target.getTagName(), "before");
    EXPECT_TRUE (target.hasAttribute ("keep"));

    EXPECT_TRUE (cmn::loadPresetFile (good, target));
    EXPECT_EQ (target.getTagName(), "Any");
    // The old attribute is gone, so the new values are not merged into the old ones.
    EXPECT_FALSE (target.hasAttribute ("keep"));
    EXPECT_EQ (target.getStringAttribute ("drive"), "0.5");
    ASSERT_NE (target.getChildByName ("child"), nullptr);

    // A file that does not parse is still listed, without values and under its path's uid.
    PluginPresetManager manager (processor);
    waitForPresetList (manager);
    const auto* listed = findByFile (manager.getPresetTree(), bad);
    ASSERT_NE (listed, nullptr);
    EXPECT_FALSE (listed->hasAttribute ("drive"));
    EXPECT_EQ (listed->getStringAttribute ("uid"), cmn::makePresetUid (bad.getFullPathName()));
    EXPECT_TRUE (PluginPresetManager::readPresetInfo (*listed).name.isEmpty());
}

// Leading blanks and case do not matter for the user flag, and a 2 is not a yes. A missing or
// unreadable item id gives 0, which no preset has because ids start at 1.
TEST_F (PresetTree, PresetInfoReadsUserFlagsAndNumbersLeniently)
{
    const std::pair<const char*, bool> flags[] = {
        { "1", true }, { "  yes", true }, { "True", true }, { "y", true }, { "0", false }, { "no", false }, { "false", false }, { "", false }, { "2", false }
    };

    for (const auto& [text, expected] : flags)
    {
        juce::XmlElement e ("p");
        e.setAttribute ("is_user", text);
        EXPECT_EQ (PluginPresetManager::readPresetInfo (e).isUser, expected) << "'" << text << "'";
    }

    juce::XmlElement e ("p");
    EXPECT_EQ (PluginPresetManager::readPresetInfo (e).itemId, 0);
    EXPECT_FALSE (PluginPresetManager::readPresetInfo (e).isUser);

    // 99999999999 is larger than an int can hold and is held at the maximum, 2147483647, instead
    // of wrapping to some other id.
    for (const auto& [text, expected] : std::vector<std::pair<const char*, int>> {
             { "12", 12 }, { "-2147483648", std::numeric_limits<int>::min() }, { "99999999999", std::numeric_limits<int>::max() }, { "x", 0 } })
    {
        e.setAttribute ("itemId", text);
        EXPECT_EQ (PluginPresetManager::readPresetInfo (e).itemId, expected) << text;
    }
}

#if JUCE_LINUX
// A documents folder set to the root of the file system is not used. The preset folder then falls
// back to Documents under the home folder.
TEST_F (PresetTree, WithoutADocumentsFolderThePresetsStayUnderTheHomeFolder)
{
    // A user-dirs setting that points the documents folder at the root of the file system.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto userDirs = home.getChildFile (".config/user-dirs.dirs");
    ASSERT_TRUE (userDirs.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_DOCUMENTS_DIR=\"/\"\n"));

    const auto presetFolder = cmn::getDefaultPresetFolder();
    // The setting is removed before the check, as it was needed only for the call above and would
    // otherwise stay in the home folder for later tests.
    userDirs.deleteFile();

    EXPECT_EQ (presetFolder, home.getChildFile ("Documents/Verkano/Plugin_Presets/Verkano-CopperhazeEx"));
}
#endif
