#pragma once

#include "cmn/core/PluginProcessor.h"

#include <set>

namespace cmn
{

/** The order of siblings in the preset tree, as -1, 0 or 1: the built-in default preset first,
    the "User" group last, groups that hold something before presets and empty groups, and
    otherwise the names (tags) compared ignoring case. Unlike a rule-by-rule reading, this is a
    strict weak ordering for any pair, so sorting can never run past either end of the list. */
int comparePresetElements (const juce::XmlElement* a, const juce::XmlElement* b);

/** The name of a tree element: a group's folder name, or a preset's tag. */
juce::String getPresetElementName (const juce::XmlElement& element);

/** Keeps the preset tree: the built-in default preset and every preset file under the preset
    folder, one group element per sub-folder, numbered and sorted. Needs no editor. */
class PluginPresetManager
{
public:
    /** One preset of the tree. */
    struct PresetInfo
    {
        juce::String uid;
        int itemId = 0;
        juce::String name;
        juce::File file;
        bool isUser = false;
        bool modified = false;
    };

    /** The attribute that holds a group's folder name when the name is no valid XML tag
        (blanks, a leading digit); the group's tag is then a valid stand-in. */
    static constexpr const char* groupNameAttribute = "folder_name";

    /** How many folder levels below the preset folder the scan goes. */
    static constexpr int maxFolderDepth = 16;

    explicit PluginPresetManager (PluginProcessor& processorToUse);
    virtual ~PluginPresetManager() = default;

    /** Rebuilds the tree: the default preset as item 1, then the scan of the preset folder. */
    void refresh();

    /** Adds the folder's presets and groups to parent, numbering them on from itemCount. */
    void scanPresetFolder (juce::XmlElement& parent, const juce::File& folder);

    /** "preset" followed by the current item count. */
    juce::String makePresetTag() const;

    /** Reads one preset element of the tree. */
    static PresetInfo readPresetInfo (const juce::XmlElement& element);

    /** The processor's current state as a preset file's root element: the tag made from the
        display name, one attribute per parameter in the processor's order, "uid" (the given
        one when not empty) and "preset_name" when a name is given. */
    static juce::XmlElement createPresetXml (PluginProcessor& processor, const juce::String& uid,
                                             const juce::String& name);
    juce::XmlElement createPresetXml (const juce::String& uid, const juce::String& name);

    /** Creates the preset folder when it is missing; false when it cannot be made. */
    bool ensurePresetFolderExists();
    const juce::File& getPresetFolder();

    const juce::XmlElement& getPresetTree() const noexcept      { return presetTree; }
    int getItemCount() const noexcept                           { return itemCount; }

protected:
    PluginProcessor& processor;
    juce::File presetFolder;
    juce::XmlElement presetTree { "presets" };
    int itemCount = 0;

private:
    void addDefaultPresetElement();
    void addPresetElement (juce::XmlElement& parent, const juce::File& file);
    void scanFolderContents (juce::XmlElement& parent, const juce::File& folder, int depth,
                             std::set<juce::String>& foldersEntered);
    bool isPresetFile (const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetManager)
};

} // namespace cmn
