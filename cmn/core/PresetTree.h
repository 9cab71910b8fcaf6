#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <unordered_set>

namespace cmn
{

/** One preset of the tree, as the rest of the frame sees it. */
struct PresetInfo
{
    juce::String uid;
    int itemId = 0;
    juce::String name;
    juce::File file;
    bool isUser = false;
    bool modified = false;
};

/** The order of siblings in the preset tree, as -1, 0 or 1: the built-in default preset first,
    the "User" group last, groups that hold something before presets and empty groups, and
    otherwise the names (tags) compared ignoring case. Unlike a rule-by-rule reading, this is a
    strict weak ordering for any pair, so sorting can never run past either end of the list. */
int comparePresetElements (const juce::XmlElement* a, const juce::XmlElement* b);

/** The name of a tree element: a group's folder name, or a preset's tag. */
juce::String getPresetElementName (const juce::XmlElement& element);

/** Whether a tree element is a preset (it has a uid) rather than a group. */
bool isPresetElement (const juce::XmlElement& element);

/** A group element for a sub-folder: tagged with the folder's name, or with a valid stand-in
    and the name in PresetTree::groupNameAttribute when the name is no valid XML tag. */
std::unique_ptr<juce::XmlElement> makePresetGroupElement (const juce::String& folderName);

/** The preset tree: the built-in default preset as item 1, then one element per preset file
    and one group element per sub-folder of the preset folder, numbered in the order a scan
    meets the files and sorted by comparePresetElements on every level. Its elements carry the
    preset file's attributes plus "uid", "itemId" and "preset_file"; uids are unique in it.
    Plain data: it belongs to one thread at a time. */
class PresetTree
{
public:
    /** The attribute that holds a group's folder name when the name is no valid XML tag
        (blanks, a leading digit); the group's tag is then a valid stand-in. */
    static constexpr const char* groupNameAttribute = "folder_name";

    PresetTree() = default;
    PresetTree (const PresetTree&) = default;
    PresetTree& operator= (const PresetTree&) = default;
    PresetTree (PresetTree&&) = default;
    PresetTree& operator= (PresetTree&&) = default;

    /** Empties the tree and adds the default preset, a copy of the given default state. */
    void reset (const juce::XmlElement& defaultState);

    const juce::XmlElement& getRoot() const noexcept { return root; }
    juce::XmlElement& getRoot() noexcept { return root; }
    int getItemCount() const noexcept { return itemCount; }

    /** "preset" followed by the current item count. */
    juce::String makePresetTag() const;

    /** A new preset element below parent for the file, with the next item id; its attributes
        are the file's (the caller's element), its uid the given one. */
    juce::XmlElement& addPresetElement (juce::XmlElement& parent, juce::XmlElement content,
                                        const juce::String& uid, const juce::File& file);

    /** Reads one preset element of the tree. */
    static PresetInfo readPresetInfo (const juce::XmlElement& element);

    /** The first element below parent (the root when null) that has the attribute and matches,
        depth first; elements without the attribute are searched into. */
    juce::XmlElement* findElement (const char* attribute, const std::function<bool (const juce::XmlElement&)>& matches,
                                   juce::XmlElement* parent = nullptr);
    juce::XmlElement* findByUid (const juce::String& uid, juce::XmlElement* parent = nullptr);
    juce::XmlElement* findByItemId (int itemId, juce::XmlElement* parent = nullptr);
    juce::XmlElement* findByFile (const juce::File& file, juce::XmlElement* parent = nullptr);
    bool hasPresetNamed (const juce::String& name, juce::XmlElement* parent = nullptr);

    /** The group element for a folder below the preset folder (made, empty, when missing), or
        null when the folder does not lie below it. */
    juce::XmlElement* findOrAddGroup (const juce::File& presetFolder, const juce::File& folder);

    /** Adds a preset file written into the preset folder, in the place and with the number a
        scan would give it (later presets move up by one); returns its element, or null when
        its folder lies outside. */
    juce::XmlElement* insertPresetFile (const juce::File& presetFolder, const juce::File& file,
                                        juce::XmlElement content, const juce::String& uid);

    /** Removes a preset (later presets move down by one); false when no such preset. */
    bool removePreset (const juce::String& uid);

    /** Sorts one level by comparePresetElements. */
    static void sortLevel (juce::XmlElement& parent);

private:
    /** Calls visit (its level, preset) for every preset below parent. */
    static void forEachPreset (juce::XmlElement& parent, const std::function<void (juce::XmlElement&, juce::XmlElement&)>& visit);
    /** Adds `by` to the item id of every preset numbered firstItemId or above; returns the
        levels that hold such presets. */
    std::unordered_set<juce::XmlElement*> shiftItemIds (int firstItemId, int by);
    static void setItemId (juce::XmlElement& preset, int itemId);

    juce::XmlElement root { "presets" };
    int itemCount = 0;
};

/** The integer of an attribute, 0 when missing; JUCE's own reading overflows on huge texts. */
int readIntAttribute (const juce::XmlElement& element, const char* name);

/** Whether two paths name the same file, by the file system's rule for case. */
bool isSamePath (const juce::String& a, const juce::String& b);

} // namespace cmn
