#pragma once

#include "cmn/core/PresetTree.h"

#include <atomic>
#include <set>

namespace cmn
{

/** Reads a preset folder into a PresetTree: every file with the preset extension (case
    ignored) becomes a preset, every sub-folder a group, down to maxFolderDepth levels, each
    real folder entered once. Entries are taken in file-name order, so the numbering is the
    same on every machine. A file that cannot be read is listed without values.

    Uids are unique in the result: a file without a uid, with the built-in default uid, or with
    a uid an earlier file (in scan order) already has, is listed under makePresetUid of its own
    path (numbered on when even that is taken); the file itself is never touched. Runs on any
    thread: it touches nothing but the files and the tree. */
class PresetFolderScan
{
public:
    /** How many folder levels below the preset folder the scan goes. */
    static constexpr int maxFolderDepth = 16;

    PresetFolderScan (PresetTree& treeToFill, const juce::String& presetFileExtension);

    /** Adds the folder's presets and groups to parent, numbering them on from the tree's
        item count. */
    void scanFolder (juce::XmlElement& parent, const juce::File& folder);

    /** The scan ends early, leaving the tree part-filled, once the flag is set (any thread). */
    void setStopFlag (const std::atomic<bool>* flag) noexcept { stopFlag = flag; }

    /** A whole tree: the default preset, then the preset folder's content. */
    static PresetTree scanTree (const juce::XmlElement& defaultState, const juce::File& presetFolder,
                                const juce::String& presetFileExtension);

    /** Whether uid is one a scan makes from the file's path (for a file without a uid of its own). */
    static bool isPathUidOf (const juce::String& uid, const juce::File& file);

private:
    void scanFolderContents (juce::XmlElement& parent, const juce::File& folder, int depth);
    void addPreset (juce::XmlElement& parent, const juce::File& file);
    juce::String makeUniqueUid (const juce::String& storedUid, const juce::File& file);
    static juce::String makePathUid (const juce::File& file, int number);

    PresetTree& tree;
    juce::String extension;
    std::set<juce::String> foldersEntered, uidsListed;
    const std::atomic<bool>* stopFlag = nullptr;
};

} // namespace cmn
