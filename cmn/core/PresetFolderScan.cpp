#include "cmn/core/PresetFolderScan.h"
#include "cmn/core/PresetFiles.h"

#include <algorithm>

namespace cmn
{

PresetFolderScan::PresetFolderScan (PresetTree& treeToFill, const juce::String& presetFileExtension)
    : tree (treeToFill), extension (presetFileExtension)
{
    // The uids already in the tree (the default preset's at least) are taken.
    std::function<void (const juce::XmlElement&)> collect = [&] (const juce::XmlElement& parent) {
        for (auto* child : parent.getChildIterator())
        {
            if (isPresetElement (*child))
                uidsListed.insert (child->getStringAttribute ("uid"));
            else
                collect (*child);
        }
    };

    collect (tree.getRoot());
    uidsListed.insert (defaultPresetUid);
}

PresetTree PresetFolderScan::scanTree (const juce::XmlElement& defaultState, const juce::File& presetFolder,
                                       const juce::String& presetFileExtension)
{
    PresetTree tree;
    tree.reset (defaultState);

    PresetFolderScan scan (tree, presetFileExtension);
    scan.scanFolder (tree.getRoot(), presetFolder);
    return tree;
}

void PresetFolderScan::scanFolder (juce::XmlElement& parent, const juce::File& folder)
{
    const auto realPath = getRealFolderPath (folder);

    if (realPath.isNotEmpty() && folder.isDirectory())
    {
        foldersEntered.insert (realPath);
        scanFolderContents (parent, folder, 0);
    }
}

void PresetFolderScan::scanFolderContents (juce::XmlElement& parent, const juce::File& folder, int depth)
{
    auto entries = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");

    // The system lists a folder in no fixed order; sorted by name, the numbering is the same
    // on every machine.
    std::sort (entries.begin(), entries.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFileName().compare (b.getFileName()) < 0;
    });

    for (const auto& entry : entries)
    {
        if (stopFlag != nullptr && stopFlag->load (std::memory_order_relaxed))
            return;

        if (entry.isDirectory())
        {
            // Each real folder is entered once and the depth is capped, so linked folders can
            // neither loop nor be listed twice.
            if (depth >= maxFolderDepth)
                continue;

            const auto realPath = getRealFolderPath (entry);

            if (realPath.isEmpty() || ! foldersEntered.insert (realPath).second)
                continue;

            auto group = makePresetGroupElement (entry.getFileName());
            scanFolderContents (*group, entry, depth + 1);
            parent.addChildElement (group.release());
        }
        else if (entry.getFileExtension().equalsIgnoreCase (extension))
        {
            addPreset (parent, entry);
        }
    }

    PresetTree::sortLevel (parent);
}

void PresetFolderScan::addPreset (juce::XmlElement& parent, const juce::File& file)
{
    juce::XmlElement content ("preset");
    loadPresetFile (file, content);

    const auto uid = makeUniqueUid (content.getStringAttribute ("uid"), file);
    tree.addPresetElement (parent, std::move (content), uid, file);
}

juce::String PresetFolderScan::makeUniqueUid (const juce::String& storedUid, const juce::File& file)
{
    // A file that claims the built-in default uid would pose as the default preset, and a
    // copy of a user preset (copied in a file manager) keeps the original's uid: each is
    // listed under a uid of its own path instead, so that loading, saving and deleting it act
    // on it and not on the other one.
    if (storedUid.isNotEmpty() && uidsListed.insert (storedUid).second)
        return storedUid;

    for (int n = 1;; ++n)
        if (auto uid = makePathUid (file, n); uidsListed.insert (uid).second)
            return uid;
}

juce::String PresetFolderScan::makePathUid (const juce::File& file, int number)
{
    const auto path = file.getFullPathName();
    return makePresetUid (number <= 1 ? path : path + "(" + juce::String (number) + ")");
}

bool PresetFolderScan::isPathUidOf (const juce::String& uid, const juce::File& file)
{
    // Numbered path uids come only from several files claiming the same uids: a few at most.
    constexpr int maxNumberChecked = 64;

    for (int n = 1; n <= maxNumberChecked; ++n)
        if (makePathUid (file, n) == uid)
            return true;

    return false;
}

} // namespace cmn
