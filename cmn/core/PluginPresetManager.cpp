#include "cmn/core/PluginPresetManager.h"
#include "cmn/core/PluginConfig.h"
#include "cmn/core/PresetFiles.h"
#include "cmn/core/SafeXml.h"

namespace cmn
{

namespace
{
    bool isPresetElement (const juce::XmlElement& element)
    {
        return element.hasAttribute ("uid");
    }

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

    std::unique_ptr<juce::XmlElement> makeGroupElement (const juce::String& folderName)
    {
        if (juce::XmlElement::isValidXmlName (folderName))
            return std::make_unique<juce::XmlElement> (folderName);

        auto group = std::make_unique<juce::XmlElement> (makeValidTagName (folderName));
        group->setAttribute (PluginPresetManager::groupNameAttribute, folderName);
        return group;
    }

    /** The integer of an attribute, 0 when missing; JUCE's own reading overflows on huge texts. */
    int readIntAttribute (const juce::XmlElement& element, const char* name)
    {
        double value = 0.0;

        if (! parseFiniteNumber (element.getStringAttribute (name), value))
            return 0;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                   (double) std::numeric_limits<int>::max(), value);
    }

    struct PresetElementOrder
    {
        static int compareElements (const juce::XmlElement* a, const juce::XmlElement* b)
        {
            return comparePresetElements (a, b);
        }
    };
}

//==============================================================================
juce::String getPresetElementName (const juce::XmlElement& element)
{
    if (! isPresetElement (element))
    {
        const auto folderName = element.getStringAttribute (PluginPresetManager::groupNameAttribute);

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

//==============================================================================
PluginPresetManager::PluginPresetManager (PluginProcessor& processorToUse, juce::Component* presetComboToUse)
    : processor (processorToUse),
      presetFolder (getDefaultPresetFolder()),
      presetCombo (presetComboToUse)
{
    refresh();
}

PluginPresetManager::~PluginPresetManager()
{
    detachAsyncUpdates();
}

void PluginPresetManager::refresh()
{
    itemCount = 0;
    presetTree.deleteAllChildElements();

    if (! presetFolder.isDirectory())
        ensurePresetFolderExists();

    itemCount = 1;
    addDefaultPresetElement();
    scanPresetFolder (presetTree, presetFolder);
}

void PluginPresetManager::addDefaultPresetElement()
{
    auto element = std::make_unique<juce::XmlElement> (*processor.getDefaultStateXml());
    element->setTagName (makePresetTag());
    element->setAttribute ("uid", defaultPresetUid);
    element->setAttribute ("preset_name", "default");
    element->setAttribute ("itemId", itemCount);
    element->setAttribute ("is_user", "0");
    presetTree.addChildElement (element.release());
}

juce::String PluginPresetManager::makePresetTag() const
{
    return "preset" + juce::String (itemCount);
}

bool PluginPresetManager::isPresetFile (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (processor.getPresetFileExtension());
}

void PluginPresetManager::scanPresetFolder (juce::XmlElement& parent, const juce::File& folder)
{
    std::set<juce::String> foldersEntered;
    const auto realPath = getRealFolderPath (folder);

    if (realPath.isNotEmpty() && folder.isDirectory())
    {
        foldersEntered.insert (realPath);
        scanFolderContents (parent, folder, 0, foldersEntered);
    }
}

void PluginPresetManager::scanFolderContents (juce::XmlElement& parent, const juce::File& folder, int depth,
                                              std::set<juce::String>& foldersEntered)
{
    auto entries = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");

    // The system lists a folder in no fixed order; sorted by name, the numbering is the same
    // on every machine.
    std::sort (entries.begin(), entries.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compare (b.getFileName()) < 0;
    });

    for (const auto& entry : entries)
    {
        if (entry.isDirectory())
        {
            // Each real folder is entered once and the depth is capped, so linked folders can
            // neither loop nor be listed twice.
            if (depth >= maxFolderDepth)
                continue;

            const auto realPath = getRealFolderPath (entry);

            if (realPath.isEmpty() || ! foldersEntered.insert (realPath).second)
                continue;

            auto group = makeGroupElement (entry.getFileName());
            scanFolderContents (*group, entry, depth + 1, foldersEntered);
            parent.addChildElement (group.release());
        }
        else if (isPresetFile (entry))
        {
            addPresetElement (parent, entry);
        }
    }

    if (parent.getNumChildElements() > 1)
    {
        PresetElementOrder order;
        parent.sortChildElements (order, true);
    }
}

void PluginPresetManager::addPresetElement (juce::XmlElement& parent, const juce::File& file)
{
    ++itemCount;

    auto element = std::make_unique<juce::XmlElement> (makePresetTag());
    loadPresetFile (file, *element);
    element->setTagName (makePresetTag());

    // A file that claims the built-in default uid would pose as the default preset (and two
    // of them used to break the sort); it is listed under a uid of its own path instead, and
    // the file itself is not touched.
    const auto storedUid = element->getStringAttribute ("uid");

    if (storedUid.isEmpty() || storedUid == defaultPresetUid)
        element->setAttribute ("uid", makePresetUid (file.getFullPathName()));

    element->setAttribute ("itemId", itemCount);
    element->setAttribute ("preset_file", file.getFullPathName());
    parent.addChildElement (element.release());
}

PluginPresetManager::PresetInfo PluginPresetManager::readPresetInfo (const juce::XmlElement& element)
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

juce::XmlElement PluginPresetManager::createPresetXml (PluginProcessor& processor, const juce::String& uid,
                                                       const juce::String& name)
{
    juce::XmlElement element (makeSafeFileName (pluginDisplayNameText));
    processor.storeStateToXml (element);

    if (uid.isNotEmpty())
        element.setAttribute ("uid", uid);

    if (name.isNotEmpty())
        element.setAttribute ("preset_name", name);

    return element;
}

juce::XmlElement PluginPresetManager::createPresetXml (const juce::String& uid, const juce::String& name)
{
    return createPresetXml (processor, uid, name);
}

bool PluginPresetManager::ensurePresetFolderExists()
{
    if (presetFolder.isDirectory())
        return true;

    if (presetFolder.getFullPathName().isEmpty() || ! presetFolder.createDirectory().wasOk())
        return false;

    processor.initPresetFolder (presetFolder);
    return true;
}

const juce::File& PluginPresetManager::getPresetFolder()
{
    ensurePresetFolderExists();
    return presetFolder;
}

//==============================================================================
// Still to come with the preset work: each of these does nothing yet.
bool PluginPresetManager::findPresetByUid (const juce::String&, PresetInfo&, juce::XmlElement*)     { return false; }
bool PluginPresetManager::findPresetByItemId (int, PresetInfo&, juce::XmlElement*)                  { return false; }
bool PluginPresetManager::findPresetByFile (const juce::File&, PresetInfo&, juce::XmlElement*)      { return false; }
void PluginPresetManager::selectPreset (int)                                                       {}
bool PluginPresetManager::loadPreset (int, juce::XmlElement*)                                       { return false; }
void PluginPresetManager::setCurrentPreset (const juce::String&)                                    {}
void PluginPresetManager::selectPreviousPreset()                                                    {}
void PluginPresetManager::selectNextPreset()                                                        {}
bool PluginPresetManager::hasPreviousPreset()                                                       { return false; }
bool PluginPresetManager::hasNextPreset()                                                           { return false; }
void PluginPresetManager::selectDefaultPreset()                                                     {}
bool PluginPresetManager::isCurrentPresetModified()                                                 { return false; }
bool PluginPresetManager::isCurrentPresetUser()                                                     { return false; }
bool PluginPresetManager::savePreset()                                                              { return false; }
void PluginPresetManager::savePresetAs (juce::ModalComponentManager::Callback* callback)            { delete callback; }
bool PluginPresetManager::savePresetWithName (const juce::String&)                                  { return false; }
void PluginPresetManager::deleteCurrentPreset()                                                     {}
bool PluginPresetManager::deletePreset (const juce::String&)                                        { return false; }
bool PluginPresetManager::writePresetFile (juce::XmlElement&, const juce::File&, bool)              { return false; }
juce::String PluginPresetManager::makeUniquePresetName (const juce::String& name)                   { return name; }
bool PluginPresetManager::presetNameExists (const juce::String&, juce::XmlElement*)                 { return false; }
bool PluginPresetManager::isInterestedInFiles (const juce::StringArray&)                            { return false; }
void PluginPresetManager::filesDropped (const juce::StringArray&, int, int)                         {}
void PluginPresetManager::openPresetFolder()                                                        {}
juce::AudioProcessorEditor* PluginPresetManager::getEditor() const                                  { return nullptr; }
void PluginPresetManager::updatePresetCombo()                                                       {}
void PluginPresetManager::updateComboSelection()                                                    {}
void PluginPresetManager::requestComboUpdate()                                                      {}
void PluginPresetManager::parameterChanged (const juce::String&, float)                             {}
void PluginPresetManager::actionListenerCallback (const juce::String&)                              {}
void PluginPresetManager::parameterValueChanged (int, float)                                        {}
void PluginPresetManager::parameterGestureChanged (int, bool)                                       {}
void PluginPresetManager::handleAsyncUpdate()                                                       {}
void PluginPresetManager::changeListenerCallback (juce::ChangeBroadcaster*)                         {}

} // namespace cmn
