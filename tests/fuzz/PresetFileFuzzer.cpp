// Writes arbitrary bytes as preset files into the preset folder, scans it into the tree and loads
// every preset; checks once that the tree's ordering is a strict weak ordering.
#include "tests/fuzz/FuzzSupport.h"

#include "cmn/core/PresetFiles.h"
#include "cmn/core/PresetFolderScan.h"

#include <algorithm>
#include <vector>

using namespace copperhaze::fuzz;

namespace
{
FuzzProcessor* processor = nullptr;
cmn::PresetTree tree;
juce::File folder;

void writeFile (const juce::File& file, const void* data, size_t size)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    require (out.openedOk());
    out.write (data, size);
}

/** Each level of the tree is in order, and every preset has its own identity. */
void checkTree (const juce::XmlElement& parent, int& defaultUids)
{
    const juce::XmlElement* previous = nullptr;

    for (auto* child : parent.getChildIterator())
    {
        if (previous != nullptr)
            require (cmn::comparePresetElements (previous, child) <= 0);

        if (child->hasAttribute ("uid"))
        {
            const auto info = cmn::PresetTree::readPresetInfo (*child);
            require (info.uid.isNotEmpty());
            require (info.itemId >= 1 && info.itemId <= tree.getItemCount());
            defaultUids += info.uid == cmn::defaultPresetUid ? 1 : 0;

            processor->restoreStateFromXml (juce::XmlElement (*child));
            requireSaneParameters (*processor);
            juce::ignoreUnused (processor->isStateEqualToXml (*child));
        }
        else
        {
            checkTree (*child, defaultUids);
        }

        previous = child;
    }
}

void scanAndCheck()
{
    tree = cmn::PresetFolderScan::scanTree (*processor->getDefaultStateXml(), folder, ".cz_preset");
    int defaultUids = 0;
    checkTree (tree.getRoot(), defaultUids);
    require (defaultUids == 1);
}

/** The sibling a byte stands for: one of every kind the ordering separates (names that tie
    but for case or digits, the "User" group, the default uid, a uid of its own, a group with
    children, a folder name standing in for the tag). */
std::unique_ptr<juce::XmlElement> makeSibling (uint8_t b)
{
    static const char* const tags[] = { "preset1", "preset2", "PRESET2", "preset10", "User", "user",
                                        "Bass", "bass", "Amp", "_01_Bass" };
    auto e = std::make_unique<juce::XmlElement> (tags[b % 10]);

    if ((b & 0x30) == 0x10)
        e->setAttribute ("uid", cmn::defaultPresetUid);
    if ((b & 0x30) == 0x20)
        e->setAttribute ("uid", "{" + juce::String (b) + "}");
    if ((b & 0x40) != 0)
        e->createNewChildElement ("x");
    if ((b & 0x80) != 0)
        e->setAttribute (cmn::PresetTree::groupNameAttribute, tags[(b >> 2) % 10]);

    return e;
}

/** The tree's ordering is a strict weak ordering over all 256 siblings a byte can stand for,
    so no list of them can make the tree's sort run off its ends. Checked once for all of them
    (what sorting each input's list checked for a sample): in an order that an insertion sort,
    safe whatever the ordering, finds, each element must be below exactly the elements of the
    later blocks of equal ones. */
void checkSiblingOrdering()
{
    juce::OwnedArray<juce::XmlElement> elements;

    for (int b = 0; b < 256; ++b)
        elements.add (makeSibling ((uint8_t) b).release());

    const auto less = [] (const juce::XmlElement* a, const juce::XmlElement* b) { return cmn::comparePresetElements (a, b) < 0; };
    std::vector<const juce::XmlElement*> sorted (elements.begin(), elements.end());

    for (size_t i = 1; i < sorted.size(); ++i)
        for (size_t j = i; j > 0 && less (sorted[j], sorted[j - 1]); --j)
            std::swap (sorted[j], sorted[j - 1]);

    std::vector<int> block (sorted.size(), 0);

    for (size_t i = 1; i < sorted.size(); ++i)
        block[i] = block[i - 1] + (less (sorted[i - 1], sorted[i]) ? 1 : 0);

    for (size_t i = 0; i < sorted.size(); ++i)
        for (size_t j = 0; j < sorted.size(); ++j)
            require (less (sorted[i], sorted[j]) == (block[i] < block[j]));
}

/** Two hundred files claiming the built-in default uid, beside folders whose names tie. */
void checkManyDefaultUidFiles()
{
    const auto text = juce::String ("<P drive=\"0.5\" uid=\"") + cmn::defaultPresetUid + "\"/>";

    require (folder.getChildFile ("Many").createDirectory().wasOk());

    for (int i = 0; i < 200; ++i)
        require (folder.getChildFile ("Many/" + juce::String (i) + ".cz_preset").replaceWithText (text));

    for (auto* name : { "tie", "TIE", "Tie" })
        folder.getChildFile (name).createDirectory();

    scanAndCheck();
    require (tree.getItemCount() == 201);
    folder.deleteRecursively();
    require (folder.getChildFile ("Group").createDirectory().wasOk());
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    setUpFuzzEnvironment();
    processor = new FuzzProcessor();
    folder = cmn::getDefaultPresetFolder();
    require (folder.createDirectory().wasOk());
    checkManyDefaultUidFiles();
    checkSiblingOrdering();
    runPendingMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    writeFile (folder.getChildFile ("fuzzed.cz_preset"), data, size);
    writeFile (folder.getChildFile ("Group/fuzzed.CZ_PRESET"), data, size);

    scanAndCheck();

    runPendingMessages();
    return 0;
}
