#include "cmn/core/PresetTree.h"
#include "cmn/core/PresetFiles.h"
#include "cmn/core/SafeXml.h"

#include <limits>
#include <unordered_map>
#include <unordered_set>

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

    /** What siblings are ordered by: their rank, then their names ignoring case. */
    struct SortKey
    {
        int rank;
        juce::String name;
    };

    SortKey makeSortKey (const juce::XmlElement& element)
    {
        return { getSortRank (element), getPresetElementName (element) };
    }

    int compareKeys (const SortKey& a, const SortKey& b)
    {
        if (a.rank != b.rank)
            return a.rank < b.rank ? -1 : 1;

        const auto byName = a.name.compareIgnoreCase (b.name);
        return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
    }

    /** Sorts by keys worked out once per element: comparing elements directly would read their
        attributes again for every comparison of the sort. */
    struct CachedPresetElementOrder
    {
        explicit CachedPresetElementOrder (const juce::XmlElement& parent)
        {
            keys.reserve ((size_t) parent.getNumChildElements());

            for (auto* child : parent.getChildIterator())
                keys.emplace (child, makeSortKey (*child));
        }

        int compareElements (const juce::XmlElement* a, const juce::XmlElement* b) const
        {
            return compareKeys (keys.at (a), keys.at (b));
        }

        bool isInOrder (const juce::XmlElement& parent) const
        {
            const juce::XmlElement* previous = nullptr;

            for (auto* child : parent.getChildIterator())
            {
                if (previous != nullptr && compareElements (previous, child) > 0)
                    return false;

                previous = child;
            }

            return true;
        }

        std::unordered_map<const juce::XmlElement*, SortKey> keys;
    };

    /** -1, 0 or 1: whether the file at pathA comes before the one at pathB in the order a scan
        of their common preset folder meets files: each level by name, depth first. This is a
        comparison of the paths in which the separator ranks below every other character, so
        that a folder's contents come before any longer name that starts with the folder's. */
    int compareScanOrder (const juce::String& pathA, const juce::String& pathB)
    {
        // Byte by byte: UTF-8 keeps the order of the characters, and the separator is ASCII,
        // so it is never part of another character.
        const auto separator = (unsigned char) juce::File::getSeparatorChar();
        const auto rank = [separator] (unsigned char c) { return c == separator ? -1 : (int) c; };
        auto* a = reinterpret_cast<const unsigned char*> (pathA.toRawUTF8());
        auto* b = reinterpret_cast<const unsigned char*> (pathB.toRawUTF8());

        for (;; ++a, ++b)
        {
            if (*a != *b)
                return rank (*a) < rank (*b) ? -1 : 1;

            if (*a == 0)
                return 0;
        }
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

    return compareKeys (makeSortKey (*a), makeSortKey (*b));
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

    // Numbered where a scan would meet the file, after the default preset and every file that
    // comes before it; the presets after it move up by one. A tree of thousands of presets is
    // not numbered anew, and only the levels that changed are sorted again.
    const auto path = file.getFullPathName();
    int itemId = 2;

    forEachPreset (root, [&] (juce::XmlElement&, juce::XmlElement& preset) {
        if (preset.getStringAttribute ("uid") != defaultPresetUid && compareScanOrder (preset.getStringAttribute ("preset_file"), path) < 0)
            ++itemId;
    });

    auto levels = shiftItemIds (itemId, 1);

    auto& added = addPresetElement (*parent, std::move (content), uid, file);
    setItemId (added, itemId);

    // A level is sorted by its presets' tags, which hold their numbers: the levels of the
    // presets that moved are sorted again, and so is each level on the new file's path (a
    // group that was empty ranks differently once it holds something).
    for (auto folder = file.getParentDirectory();; folder = folder.getParentDirectory())
    {
        levels.insert (findOrAddGroup (presetFolder, folder));

        if (folder == presetFolder)
            break;
    }

    for (auto* level : levels)
        sortLevel (*level);

    return &added;
}

bool PresetTree::removePreset (const juce::String& uid)
{
    auto* element = findByUid (uid);

    if (element == nullptr || uid == defaultPresetUid)
        return false;

    const auto itemId = readIntAttribute (*element, "itemId");

    // Groups have no back link: find the element's parent from the root, and sort each level
    // on the way back, since a group left empty ranks after those that hold something.
    std::function<bool (juce::XmlElement&)> removeFrom = [&] (juce::XmlElement& parent) {
        if (parent.containsChildElement (element))
        {
            parent.removeChildElement (element, true);
            return true;
        }

        for (auto* child : parent.getChildIterator())
        {
            if (! isPresetElement (*child) && removeFrom (*child))
            {
                sortLevel (parent);
                return true;
            }
        }

        return false;
    };

    if (! removeFrom (root))
        return false;

    --itemCount;

    for (auto* level : shiftItemIds (itemId + 1, -1))
        sortLevel (*level);

    return true;
}

void PresetTree::forEachPreset (juce::XmlElement& parent, const std::function<void (juce::XmlElement&, juce::XmlElement&)>& visit)
{
    for (auto* child : parent.getChildIterator())
    {
        if (isPresetElement (*child))
            visit (parent, *child);
        else
            forEachPreset (*child, visit);
    }
}

std::unordered_set<juce::XmlElement*> PresetTree::shiftItemIds (int firstItemId, int by)
{
    std::unordered_set<juce::XmlElement*> levels;

    forEachPreset (root, [&] (juce::XmlElement& parent, juce::XmlElement& preset) {
        // The tree's own attribute, always a number: no need for the guarded reading.
        if (const auto itemId = preset.getIntAttribute ("itemId"); itemId >= firstItemId)
        {
            setItemId (preset, itemId + by);
            levels.insert (&parent);
        }
    });

    return levels;
}

void PresetTree::setItemId (juce::XmlElement& preset, int itemId)
{
    preset.setTagName ("preset" + juce::String (itemId));
    preset.setAttribute ("itemId", itemId);
}

void PresetTree::sortLevel (juce::XmlElement& parent)
{
    if (parent.getNumChildElements() > 1)
    {
        const CachedPresetElementOrder order (parent);

        if (! order.isInOrder (parent))
            parent.sortChildElements (order, true);
    }
}

} // namespace cmn
