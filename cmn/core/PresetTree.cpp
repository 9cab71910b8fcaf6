#include "cmn/core/PresetTree.h"
#include "cmn/core/PresetFiles.h"
#include "cmn/core/SafeXml.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace cmn
{

namespace
{
    /** 0 default preset, 1 group with children, 2 preset or empty group, 3 the "User" group. */
    int getSortRank (const juce::XmlElement& element)
    {
        if (element.getStringAttribute ("uid") == defaultPresetUid)
            return 0;

        if (getPresetElementName (element).equalsIgnoreCase ("User"))
            return 3;

        return element.getFirstChildElement() != nullptr ? 1 : 2;
    }

    /** A valid XML tag standing in for a folder name that is none. */
    juce::String makeValidTagName (const juce::String& name)
    {
        juce::String tag;
        auto p = name.getCharPointer();

        for (auto c = p.getAndAdvance(); c != 0; c = p.getAndAdvance())
        {
            const juce::String character = juce::String::charToString (c);
            tag << (juce::XmlElement::isValidXmlName ("a" + character) ? character : juce::String ("_"));
        }

        if (! juce::XmlElement::isValidXmlName (tag))
            tag = "_" + tag;

        return tag;
    }

    struct PresetElementOrder
    {
        static int compareElements (const juce::XmlElement* a, const juce::XmlElement* b)
        {
            return comparePresetElements (a, b);
        }
    };

    /** The name a scan lists an element by: a preset's file name, a group's folder name. */
    juce::String getListedName (const juce::XmlElement& element)
    {
        if (isPresetElement (element))
            return juce::File (element.getStringAttribute ("preset_file")).getFileName();

        return getPresetElementName (element);
    }
}

//==============================================================================
bool isPresetElement (const juce::XmlElement& element)
{
    return element.hasAttribute ("uid");
}

juce::String getPresetElementName (const juce::XmlElement& element)
{
    if (! isPresetElement (element))
    {
        const auto folderName = element.getStringAttribute (PresetTree::groupNameAttribute);

        if (folderName.isNotEmpty())
            return folderName;
    }

    return element.getTagName();
}

int comparePresetElements (const juce::XmlElement* a, const juce::XmlElement* b)
{
    if (a == nullptr || b == nullptr)
        return 0;

    const auto rankA = getSortRank (*a), rankB = getSortRank (*b);

    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;

    const auto byName = getPresetElementName (*a).compareIgnoreCase (getPresetElementName (*b));
    return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
}

std::unique_ptr<juce::XmlElement> makePresetGroupElement (const juce::String& folderName)
{
    if (juce::XmlElement::isValidXmlName (folderName))
        return std::make_unique<juce::XmlElement> (folderName);

    auto group = std::make_unique<juce::XmlElement> (makeValidTagName (folderName));
    group->setAttribute (PresetTree::groupNameAttribute, folderName);
    return group;
}

int readIntAttribute (const juce::XmlElement& element, const char* name)
{
    double value = 0.0;

    if (! parseFiniteNumber (element.getStringAttribute (name), value))
        return 0;

    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                               (double) std::numeric_limits<int>::max(), value);
}

bool isSamePath (const juce::String& a, const juce::String& b)
{
    return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
}

//==============================================================================
void PresetTree::reset (const juce::XmlElement& defaultState)
{
    root.deleteAllChildElements();
    itemCount = 1;

    auto element = std::make_unique<juce::XmlElement> (defaultState);
    element->setTagName (makePresetTag());
    element->setAttribute ("uid", defaultPresetUid);
    element->setAttribute ("preset_name", "default");
    element->setAttribute ("itemId", itemCount);
    element->setAttribute ("is_user", "0");
    root.addChildElement (element.release());
}

juce::String PresetTree::makePresetTag() const
{
    return "preset" + juce::String (itemCount);
}

juce::XmlElement& PresetTree::addPresetElement (juce::XmlElement& parent, juce::XmlElement content,
                                                const juce::String& uid, const juce::File& file)
{
    ++itemCount;

    auto element = std::make_unique<juce::XmlElement> (std::move (content));
    element->setTagName (makePresetTag());
    element->setAttribute ("uid", uid);
    element->setAttribute ("itemId", itemCount);
    element->setAttribute ("preset_file", file.getFullPathName());

    auto* added = element.get();
    parent.addChildElement (element.release());
    return *added;
}

PresetInfo PresetTree::readPresetInfo (const juce::XmlElement& element)
{
    PresetInfo info;
    info.uid = element.getStringAttribute ("uid");
    info.itemId = readIntAttribute (element, "itemId");
    info.name = element.getStringAttribute ("preset_name");

    const auto path = element.getStringAttribute ("preset_file");

    if (juce::File::isAbsolutePath (path))
        info.file = juce::File (path);

    info.isUser = element.getBoolAttribute ("is_user");
    info.modified = false;
    return info;
}

//==============================================================================
juce::XmlElement* PresetTree::findElement (const char* attribute, const std::function<bool (const juce::XmlElement&)>& matches,
                                           juce::XmlElement* parent)
{
    for (auto* child : (parent != nullptr ? parent : &root)->getChildIterator())
    {
        if (! child->hasAttribute (attribute))
        {
            if (auto* found = findElement (attribute, matches, child))
                return found;
        }
        else if (matches (*child))
        {
            return child;
        }
    }

    return nullptr;
}

juce::XmlElement* PresetTree::findByUid (const juce::String& uid, juce::XmlElement* parent)
{
    if (uid.isEmpty())
        return nullptr;

    return findElement (
        "uid", [&] (const juce::XmlElement& e) { return e.getStringAttribute ("uid") == uid; }, parent);
}

juce::XmlElement* PresetTree::findByItemId (int itemId, juce::XmlElement* parent)
{
    if (itemId < 1 || itemId > itemCount)
        return nullptr;

    return findElement (
        "itemId", [&] (const juce::XmlElement& e) { return readIntAttribute (e, "itemId") == itemId; }, parent);
}

juce::XmlElement* PresetTree::findByFile (const juce::File& file, juce::XmlElement* parent)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return nullptr;

    return findElement (
        "preset_file", [&] (const juce::XmlElement& e) { return isSamePath (e.getStringAttribute ("preset_file"), path); }, parent);
}

bool PresetTree::hasPresetNamed (const juce::String& name, juce::XmlElement* parent)
{
    return findElement (
               "preset_name", [&] (const juce::XmlElement& e) {
                   return e.getStringAttribute ("preset_name").compareIgnoreCase (name) == 0;
               },
               parent) != nullptr;
}

//==============================================================================
juce::XmlElement* PresetTree::findOrAddGroup (const juce::File& presetFolder, const juce::File& folder)
{
    if (folder == presetFolder)
        return &root;

    if (! folder.isAChildOf (presetFolder))
        return nullptr;

    auto* parent = findOrAddGroup (presetFolder, folder.getParentDirectory());

    if (parent == nullptr)
        return nullptr;

    const auto name = folder.getFileName();

    for (auto* child : parent->getChildIterator())
        if (! isPresetElement (*child) && getPresetElementName (*child) == name)
            return child;

    auto group = makePresetGroupElement (name);
    auto* added = group.get();
    parent->addChildElement (group.release());
    return added;
}

juce::XmlElement* PresetTree::insertPresetFile (const juce::File& presetFolder, const juce::File& file,
                                                juce::XmlElement content, const juce::String& uid)
{
    auto* parent = findOrAddGroup (presetFolder, file.getParentDirectory());

    if (parent == nullptr)
        return nullptr;

    auto& added = addPresetElement (*parent, std::move (content), uid, file);
    juce::ignoreUnused (added);
    renumber();
    return findByUid (uid);
}

bool PresetTree::removePreset (const juce::String& uid)
{
    auto* element = findByUid (uid);

    if (element == nullptr || uid == defaultPresetUid)
        return false;

    // Groups have no back link: find the element's parent from the root.
    std::function<bool (juce::XmlElement&)> removeFrom = [&] (juce::XmlElement& parent) {
        if (parent.containsChildElement (element))
        {
            parent.removeChildElement (element, true);
            return true;
        }

        for (auto* child : parent.getChildIterator())
            if (! isPresetElement (*child) && removeFrom (*child))
                return true;

        return false;
    };

    if (! removeFrom (root))
        return false;

    renumber();
    return true;
}

void PresetTree::renumber()
{
    itemCount = 1; // the default preset
    renumberLevel (root);
}

void PresetTree::renumberLevel (juce::XmlElement& parent)
{
    std::vector<std::pair<juce::String, juce::XmlElement*>> listed;

    for (auto* child : parent.getChildIterator())
        if (child->getStringAttribute ("uid") != defaultPresetUid)
            listed.emplace_back (getListedName (*child), child);

    std::stable_sort (listed.begin(), listed.end(), [] (const auto& a, const auto& b) {
        return a.first.compare (b.first) < 0;
    });

    for (auto& [name, element] : listed)
    {
        if (! isPresetElement (*element))
        {
            renumberLevel (*element);
            continue;
        }

        ++itemCount;
        element->setTagName (makePresetTag());
        element->setAttribute ("itemId", itemCount);
    }

    sortLevel (parent);
}

void PresetTree::sortLevel (juce::XmlElement& parent)
{
    if (parent.getNumChildElements() > 1)
    {
        PresetElementOrder order;
        parent.sortChildElements (order, true);
    }
}

} // namespace cmn
