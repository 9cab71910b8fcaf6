// Writes arbitrary bytes as preset files into the preset folder, scans it into the tree and loads
// every preset; also sorts arbitrary sibling lists with the tree's ordering.
#include "tests/fuzz/FuzzSupport.h"

#include "cmn/core/PluginPresetManager.h"
#include "cmn/core/PresetFiles.h"

#include <algorithm>
#include <vector>

using namespace copperhaze::fuzz;

namespace
{
FuzzProcessor* processor = nullptr;
cmn::PluginPresetManager* manager = nullptr;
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
            const auto info = cmn::PluginPresetManager::readPresetInfo (*child);
            require (info.uid.isNotEmpty());
            require (info.itemId >= 1 && info.itemId <= manager->getItemCount());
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
    manager->refresh();
    int defaultUids = 0;
    checkTree (manager->getPresetTree(), defaultUids);
    require (defaultUids == 1);
}

/** Siblings of every kind the ordering separates, picked by the input's bytes and sorted
    with the unstable sort, which runs off the ends when an ordering is not strict weak. */
void sortSiblings (const uint8_t* data, size_t size)
{
    static const char* const tags[] = { "preset1", "preset2", "PRESET2", "preset10", "User", "user",
                                        "Bass", "bass", "Amp", "_01_Bass" };
    juce::OwnedArray<juce::XmlElement> elements;

    for (size_t i = 0; i < juce::jmin (size, (size_t) 200); ++i)
    {
        const auto b = data[i];
        auto* e = elements.add (new juce::XmlElement (tags[b % 10]));

        if ((b & 0x30) == 0x10)
            e->setAttribute ("uid", cmn::defaultPresetUid);
        if ((b & 0x30) == 0x20)
            e->setAttribute ("uid", "{" + juce::String (b) + "}");
        if ((b & 0x40) != 0)
            e->createNewChildElement ("x");
        if ((b & 0x80) != 0)
            e->setAttribute (cmn::PluginPresetManager::groupNameAttribute, tags[(b >> 2) % 10]);
    }

    std::vector<juce::XmlElement*> sorted (elements.begin(), elements.end());
    auto less = [] (const juce::XmlElement* a, const juce::XmlElement* b) { return cmn::comparePresetElements (a, b) < 0; };
    std::sort (sorted.begin(), sorted.end(), less);
    require (std::is_sorted (sorted.begin(), sorted.end(), less));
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
    require (manager->getItemCount() == 201);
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
    manager = new cmn::PluginPresetManager (*processor);
    checkManyDefaultUidFiles();
    runPendingMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    writeFile (folder.getChildFile ("fuzzed.cz_preset"), data, size);
    writeFile (folder.getChildFile ("Group/fuzzed.CZ_PRESET"), data, size);

    scanAndCheck();
    sortSiblings (data, size);

    runPendingMessages();
    return 0;
}
