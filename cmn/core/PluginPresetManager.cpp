#include "cmn/core/PluginPresetManager.h"
#include "cmn/core/PluginConfig.h"
#include "cmn/core/PresetFiles.h"
#include "cmn/core/SafeXml.h"
#include "cmn/core/PluginPresetManagerDialogs.h"
#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginPresetCombo.h"
#include "platform/FolderOpener.h"

#include <filesystem>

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
    if (auto* combo = getCombo())
    {
        combo->onChange = [this, safeCombo = juce::Component::SafePointer<PluginPresetCombo> (combo)] {
            if (auto* c = safeCombo.getComponent())
            {
                loadPreset (c->getSelectedId());
                c->sendChangeMessage();
            }
        };
    }

    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);

    processor.addActionListener (this);
    processor.getUndoManager().addChangeListener (this);

    // Hosts automate on their own threads; those only mark the update due (posting could
    // allocate on the audio thread), and this poll takes it up on the message thread.
    constexpr int comboPollIntervalMs = 50;
    startPolling (comboPollIntervalMs);

    refresh();
}

PluginPresetManager::~PluginPresetManager()
{
    detachAsyncUpdates();

    processor.getUndoManager().removeChangeListener (this);
    processor.removeActionListener (this);

    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);

    if (auto* combo = getCombo())
        combo->onChange = nullptr;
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
    updatePresetCombo();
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
    std::sort (entries.begin(), entries.end(), [] (const juce::File& a, const juce::File& b) {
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
namespace
{
    /** Room for a "(n)" and the extension, so that every file name stays within the 255 bytes
        that Linux allows (Windows counts UTF-16 units, never more than the UTF-8 bytes). */
    constexpr int maxNamePartBytes = 200;

    /** How often a save picks the next free file name when the chosen one was taken meanwhile. */
    constexpr int maxNameAttempts = 16;

    juce::String truncateToUtf8Bytes (const juce::String& text, int maxBytes)
    {
        juce::String result;
        int bytes = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            const auto size = (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);

            if (bytes + size > maxBytes)
                break;

            result += juce::String::charToString (c);
            bytes += size;
        }

        return result;
    }

    /** Names that Windows takes for devices, whatever extension follows. */
    bool isReservedWindowsName (const juce::String& name)
    {
        const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

        if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
            return true;

        return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem.getLastCharacter() >= '1' && stem.getLastCharacter() <= '9';
    }

    /** A name part that is legal on both systems: JUCE's legal file name without control
        characters, leading "~" or blanks, at most maxNamePartBytes long and no device name.
        Empty when nothing but dots (or nothing at all) is left. Folders lose trailing dots and
        blanks too, which Windows would drop silently. */
    juce::String makeLegalNamePart (const juce::String& text, bool isFolder)
    {
        juce::String controls;

        for (juce::juce_wchar c = 1; c < 32; ++c)
            controls += juce::String::charToString (c);

        controls += juce::String::charToString (127);

        auto name = juce::File::createLegalFileName (text).removeCharacters (controls).trim();

        while (name.startsWithChar ('~'))
            name = name.substring (1).trimStart();

        name = truncateToUtf8Bytes (name, maxNamePartBytes).trimEnd();

        if (isFolder)
            name = name.trimCharactersAtEnd (". ");

        if (name.containsOnly ("."))
            return {};

        return isReservedWindowsName (name) ? "_" + name : name;
    }

    bool liesWithin (const juce::File& file, const juce::File& root)
    {
        return file == root || file.isAChildOf (root);
    }

    /** Whether a folder under root stays under it when every link on the way is followed. Only
        what exists can lead elsewhere: the deepest existing folder on the path is resolved. */
    bool staysWithin (const juce::File& folder, const juce::File& root)
    {
        if (! liesWithin (folder, root))
            return false;

        auto existing = folder;

        while (! existing.exists() && ! existing.isSymbolicLink())
        {
            const auto parent = existing.getParentDirectory();

            if (parent == existing)
                return false;

            existing = parent;
        }

        if (! liesWithin (existing, root))
            return true;

        const auto realRoot = getRealFolderPath (root), realExisting = getRealFolderPath (existing);

        return realRoot.isNotEmpty() && realExisting.isNotEmpty() && liesWithin (juce::File (realExisting), juce::File (realRoot));
    }

    bool hasExtension (const juce::String& path, const juce::String& extension)
    {
        const auto lastSeparator = juce::jmax (path.lastIndexOfChar ('/'),
                                               path.lastIndexOfChar (juce::File::getSeparatorChar()));
        const auto dot = path.lastIndexOfChar ('.');

        return dot > lastSeparator && path.substring (dot).equalsIgnoreCase (extension);
    }

    bool isSamePath (const juce::String& a, const juce::String& b)
    {
        return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
    }

    /** Replaces a file by another in one step, so the old content stays until the new one is
        complete; never replaces a folder. */
    bool replaceFile (const juce::File& source, const juce::File& target)
    {
        if (target.isDirectory())
            return false;

        std::error_code error;
        std::filesystem::rename (std::filesystem::u8path (source.getFullPathName().toStdString()),
                                 std::filesystem::u8path (target.getFullPathName().toStdString()), error);
        return ! error;
    }

    /** The wait cursor while saving; nested saves show it once. */
    class ScopedWaitCursor
    {
    public:
        ScopedWaitCursor()
        {
            if (nesting++ == 0)
                juce::MouseCursor::showWaitCursor();
        }

        ~ScopedWaitCursor()
        {
            if (--nesting == 0)
                juce::MouseCursor::hideWaitCursor();
        }

    private:
        static inline int nesting = 0; // message thread only
    };
}

//==============================================================================
PluginPresetCombo* PluginPresetManager::getCombo() const
{
    return dynamic_cast<PluginPresetCombo*> (presetCombo.getComponent());
}

juce::XmlElement* PluginPresetManager::findElement (juce::XmlElement* parent, const char* attribute,
                                                    const std::function<bool (const juce::XmlElement&)>& matches)
{
    for (auto* child : (parent != nullptr ? parent : &presetTree)->getChildIterator())
    {
        if (! child->hasAttribute (attribute))
        {
            if (auto* found = findElement (child, attribute, matches))
                return found;
        }
        else if (matches (*child))
        {
            return child;
        }
    }

    return nullptr;
}

bool PluginPresetManager::findPreset (juce::XmlElement* parent, const char* attribute,
                                      const std::function<bool (const juce::XmlElement&)>& matches, PresetInfo& out)
{
    auto* element = findElement (parent, attribute, matches);

    if (element == nullptr)
        return false;

    out = readPresetInfo (*element);
    out.modified = out.uid == processor.getCurrentPresetUid() && ! processor.isStateEqualToXml (*element);
    return true;
}

bool PluginPresetManager::findPresetByUid (const juce::String& uid, PresetInfo& out, juce::XmlElement* parent)
{
    if (uid.isEmpty())
        return false;

    return findPreset (
        parent, "uid", [&] (const juce::XmlElement& e) { return e.getStringAttribute ("uid") == uid; }, out);
}

bool PluginPresetManager::findPresetByItemId (int itemId, PresetInfo& out, juce::XmlElement* parent)
{
    if (itemId < 1 || itemId > itemCount)
        return false;

    return findPreset (
        parent, "itemId", [&] (const juce::XmlElement& e) { return readIntAttribute (e, "itemId") == itemId; }, out);
}

bool PluginPresetManager::findPresetByFile (const juce::File& file, PresetInfo& out, juce::XmlElement* parent)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty() || ! file.existsAsFile())
        return false;

    return findPreset (
        parent, "preset_file",
        [&] (const juce::XmlElement& e) { return isSamePath (e.getStringAttribute ("preset_file"), path); }, out);
}

//==============================================================================
bool PluginPresetManager::loadPreset (int itemId, juce::XmlElement* parent)
{
    auto* element = findElement (parent, "itemId", [&] (const juce::XmlElement& e) { return readIntAttribute (e, "itemId") == itemId; });

    if (element == nullptr)
        return false;

    const auto isDefault = itemId == 1;
    const juce::XmlElement source (isDefault ? *processor.getDefaultStateXml() : *element);
    const auto uid = isDefault ? juce::String (defaultPresetUid) : element->getStringAttribute ("uid");

    // Setting parameters records no undo step here (the parameter tree has no undo manager and
    // no gesture is open), so the history stays as the user left it.
    processor.restoreStateFromXml (source);
    setCurrentPreset (uid);
    return true;
}

void PluginPresetManager::setCurrentPreset (const juce::String& uid)
{
    if (uid != processor.getCurrentPresetUid())
        processor.setCurrentPresetUid (uid);
    else
        storeStateToPresetElement();

    processor.updateStateTree (true);
    sendChangeMessage();
}

void PluginPresetManager::storeStateToPresetElement()
{
    const auto uid = processor.getCurrentPresetUid();

    if (auto* element = findElement (nullptr, "uid", [&] (const juce::XmlElement& e) { return e.getStringAttribute ("uid") == uid; }))
        processor.storeStateToXml (*element);
}

void PluginPresetManager::selectPreset (int itemId)
{
    if (itemId < 1 || itemId > itemCount)
        return;

    auto* combo = getCombo();

    if (combo == nullptr)
    {
        loadPreset (itemId);
        return;
    }

    if (! isCurrentPresetModified())
    {
        // The combo box may still show a preset that is no longer current (an A/B switch or a
        // host state brought another uid): choosing it must load it all the same.
        PresetInfo target;

        if (combo->getSelectedId() == itemId && findPresetByItemId (itemId, target) && target.uid != processor.getCurrentPresetUid())
            combo->setSelectedId (-1, juce::dontSendNotification);

        combo->setSelectedId (itemId, juce::sendNotificationAsync);
        return;
    }

    auto* editor = combo->findParentComponentOfClass<PluginEditor>();

    if (editor == nullptr)
        return;

    FullClientDialog::show (editor, "Preset has changes",
                            new AskUserAboutSaveChanges (*editor, *this, itemId, ! isCurrentPresetUser()),
                            FullClientDialog::Options::forDialog());
}

void PluginPresetManager::selectPreviousPreset()
{
    if (hasPreviousPreset())
    {
        PresetInfo current;
        findPresetByUid (processor.getCurrentPresetUid(), current);
        selectPreset (current.itemId - 1);
    }
}

void PluginPresetManager::selectNextPreset()
{
    if (hasNextPreset())
    {
        PresetInfo current;
        findPresetByUid (processor.getCurrentPresetUid(), current);
        selectPreset (current.itemId + 1);
    }
}

bool PluginPresetManager::hasPreviousPreset()
{
    PresetInfo current;
    return findPresetByUid (processor.getCurrentPresetUid(), current) && current.itemId > 1;
}

bool PluginPresetManager::hasNextPreset()
{
    PresetInfo current;
    return findPresetByUid (processor.getCurrentPresetUid(), current) && current.itemId >= 1 && current.itemId < itemCount;
}

void PluginPresetManager::selectDefaultPreset()
{
    selectPreset (1);
}

bool PluginPresetManager::isCurrentPresetModified()
{
    PresetInfo current;
    return findPresetByUid (processor.getCurrentPresetUid(), current) && current.modified;
}

bool PluginPresetManager::isCurrentPresetUser()
{
    PresetInfo current;
    return findPresetByUid (processor.getCurrentPresetUid(), current) && current.isUser;
}

//==============================================================================
PluginPresetManager::WriteResult PluginPresetManager::writeNewPresetFile (juce::XmlElement& element, const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return WriteResult::failed;

    if (file.exists() || file.isSymbolicLink())
        return WriteResult::taken;

    if (! file.getParentDirectory().createDirectory().wasOk())
        return WriteResult::failed;

    // JUCE writes a temporary file beside the target and moves it into place, so a failed
    // write leaves neither a partial file nor the temporary one behind.
    return element.writeTo (file) ? WriteResult::written : WriteResult::failed;
}

bool PluginPresetManager::writePresetFile (juce::XmlElement& element, const juce::File& file, bool quiet)
{
    // Never replaces what is there: the callers write to names just found free, and a name
    // taken meanwhile is theirs to move on from, without a blocking question.
    if (writeNewPresetFile (element, file) == WriteResult::written)
        return true;

    if (! quiet)
        showWriteError (file);

    return false;
}

void PluginPresetManager::showFailure (const juce::String& title, const juce::String& text)
{
    // An overlay inside the editor that returns at once: no nested modal loop, and the state
    // the user was editing stays as it is.
    juce::Component* editor = getEditor();

    if (editor == nullptr)
        editor = processor.getActiveEditor();

    FullClientDialog::MessageBox::show (editor, title, text, nullptr, "OK");
}

void PluginPresetManager::showWriteError (const juce::File& file)
{
    showFailure ("Write error!", "Unable to write file '" + file.getFileName() + "'");
}

bool PluginPresetManager::savePreset()
{
    const ScopedWaitCursor waitCursor;

    PresetInfo current;

    // Only a user preset's own file is ever overwritten: never the default preset, a factory
    // preset or a folder that has taken the file's place.
    if (! findPresetByUid (processor.getCurrentPresetUid(), current) || ! current.isUser || current.file == juce::File() || current.file.isDirectory())
        return false;

    auto element = createPresetXml (current.uid, current.name);
    element.setAttribute ("is_user", "1");

    const auto temp = presetFolder.getNonexistentChildFile ("temp", ".tmp", true);

    if (writeNewPresetFile (element, temp) != WriteResult::written || ! (replaceFile (temp, current.file) || replaceFile (temp, current.file)))
    {
        temp.deleteFile();
        showWriteError (current.file);
        return false;
    }

    setCurrentPreset (current.uid);
    needsComboUpdate = true;
    triggerAsyncUpdate();
    return true;
}

void PluginPresetManager::savePresetAs (juce::ModalComponentManager::Callback* callback)
{
    std::unique_ptr<juce::ModalComponentManager::Callback> ownedCallback (callback);
    auto* editor = getEditor();

    if (editor == nullptr)
        return; // the callback goes with ownedCallback, uncalled

    PresetInfo current;
    const auto baseName = findPresetByUid (processor.getCurrentPresetUid(), current) ? current.name
                                                                                     : juce::String ("My preset");

    FullClientDialog::show (editor, "Save Preset As",
                            new AskUserAboutPresetName (*this, makeUniquePresetName (baseName), ownedCallback.release()),
                            FullClientDialog::Options::forDialog());
}

bool PluginPresetManager::savePresetWithName (const juce::String& name)
{
    const ScopedWaitCursor waitCursor;

    juce::StringArray tokens;
    tokens.addTokens (name.trim().replaceCharacter ('\\', '/'), "/", "'");
    tokens.trim();
    tokens.removeEmptyStrings();

    const auto presetName = tokens.isEmpty() ? juce::String() : tokens[tokens.size() - 1];
    tokens.removeRange (tokens.size() - 1, 1);

    // Every folder token is made a legal name of its own, so none can climb out of "User" or
    // name a device; the result is checked all the same, links included, before anything is made.
    const auto userFolder = presetFolder.getChildFile ("User");
    auto folder = userFolder;

    for (const auto& token : tokens)
        if (const auto legal = makeLegalNamePart (token, true); legal.isNotEmpty())
            folder = folder.getChildFile (legal);

    const auto baseName = makeLegalNamePart (presetName, false);
    const auto extension = processor.getPresetFileExtension();

    if (presetFolder == juce::File() || ! staysWithin (folder, userFolder))
    {
        showWriteError (folder.getChildFile (baseName + extension));
        return false;
    }

    folder.createDirectory(); // a failure shows as a failed write below

    juce::File file;

    for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
    {
        file = folder.getNonexistentChildFile (baseName, extension, true);

        auto element = createPresetXml (makeUnusedUid (file.getFullPathName(), {}), presetName);
        element.setAttribute ("is_user", "1");

        const auto result = writeNewPresetFile (element, file);

        if (result == WriteResult::taken)
            continue;

        if (result == WriteResult::failed)
            break;

        setCurrentPreset (element.getStringAttribute ("uid"));
        refresh();
        return true;
    }

    showWriteError (file);
    return false;
}

juce::String PluginPresetManager::makeUniquePresetName (const juce::String& name)
{
    return makeUniquePresetName (name, {});
}

juce::String PluginPresetManager::makeUniquePresetName (const juce::String& name, const juce::StringArray& alsoTaken)
{
    const auto isTaken = [&] (const juce::String& candidate) {
        return presetNameExists (candidate) || alsoTaken.contains (candidate, true);
    };

    auto candidate = name.isEmpty() ? juce::String ("My Preset") : name;

    if (! isTaken (candidate))
        return candidate;

    auto base = candidate;
    juce::int64 number = 0;

    if (base.trim().endsWithChar (')'))
    {
        const auto open = base.lastIndexOfChar ('('), close = base.lastIndexOfChar (')');

        if (open > 0 && close > open)
        {
            const auto digits = base.substring (open + 1, close);

            // More digits than an int holds are not read as a number, so counting on never overflows.
            if (digits.containsOnly ("0123456789") && digits.length() <= 9)
            {
                number = digits.getLargeIntValue();
                base = base.substring (0, open);
            }
        }
    }

    do
        candidate = base + "(" + juce::String (++number) + ")";
    while (isTaken (candidate));

    return candidate;
}

bool PluginPresetManager::presetNameExists (const juce::String& name, juce::XmlElement* parent)
{
    return findElement (parent, "preset_name", [&] (const juce::XmlElement& e) {
               return e.getStringAttribute ("preset_name").compareIgnoreCase (name) == 0;
           }) != nullptr;
}

bool PluginPresetManager::isUidTaken (const juce::String& uid, const std::set<juce::String>& alsoTaken)
{
    PresetInfo existing;
    return alsoTaken.count (uid) > 0 || findPresetByUid (uid, existing);
}

juce::String PluginPresetManager::makeUnusedUid (const juce::String& path, const std::set<juce::String>& alsoTaken)
{
    // The path's own uid, unless a preset that once lay there kept it: then a numbered variant.
    auto uid = makePresetUid (path);

    for (int n = 2; isUidTaken (uid, alsoTaken); ++n)
        uid = makePresetUid (path + "(" + juce::String (n) + ")");

    return uid;
}

//==============================================================================
void PluginPresetManager::deleteCurrentPreset()
{
    auto* editor = dynamic_cast<PluginEditor*> (getEditor());
    PresetInfo current;

    if (editor == nullptr || ! findPresetByUid (processor.getCurrentPresetUid(), current))
        return;

    FullClientDialog::show (editor, "Delete Preset", new AskUserAboutDelete (*editor, *this, current.uid),
                            FullClientDialog::Options::forDialog());
}

bool PluginPresetManager::deletePreset (const juce::String& uid)
{
    PresetInfo preset;

    if (! findPresetByUid (uid, preset) || ! preset.isUser || preset.file == juce::File())
        return false;

    // The file must still be this preset: one replaced or changed under the tree stays.
    juce::XmlElement stored ("preset");
    const auto fileName = preset.file.getFileName();

    if (! preset.file.existsAsFile() || ! loadPresetFile (preset.file, stored))
    {
        showFailure ("Delete error!", "Unable to find preset file '" + fileName + "'");
        return false;
    }

    const auto storedUid = stored.getStringAttribute ("uid");

    if ((storedUid.isNotEmpty() ? storedUid : makePresetUid (preset.file.getFullPathName())) != uid)
    {
        showFailure ("Delete error!", "The file '" + fileName + "' holds another preset now");
        return false;
    }

    if (! preset.file.deleteFile())
    {
        showFailure ("Delete error!", "Unable to delete file '" + fileName + "'");
        return false;
    }

    // Only the current preset hands over to its neighbour; deleting another one leaves the
    // state the user is working on alone.
    if (uid == processor.getCurrentPresetUid())
        loadPreset (preset.itemId < itemCount ? preset.itemId + 1 : preset.itemId - 1);

    refresh();
    return true;
}

//==============================================================================
bool PluginPresetManager::isInterestedInFiles (const juce::StringArray& files)
{
    const auto extension = processor.getPresetFileExtension();

    for (const auto& path : files)
        if (hasExtension (path, extension))
            return true;

    return false;
}

void PluginPresetManager::filesDropped (const juce::StringArray& files, int, int)
{
    const auto extension = processor.getPresetFileExtension();
    const auto userFolder = presetFolder.getChildFile ("User");
    juce::File lastWritten;
    juce::StringArray namesWritten;
    std::set<juce::String> uidsWritten;

    for (const auto& path : files)
    {
        if (! hasExtension (path, extension) || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile() || presetFolder == juce::File())
            continue;

        juce::XmlElement element (makePresetTag());
        loadPresetFile (juce::File (path), element);

        // Names and uids are made unique against the tree and against this drop's earlier files,
        // which the tree does not hold until the refresh below.
        const auto name = makeUniquePresetName (element.hasAttribute ("preset_name") ? element.getStringAttribute ("preset_name")
                                                                                     : juce::String ("dropped_preset"),
                                                namesWritten);
        element.setAttribute ("preset_name", name);

        userFolder.createDirectory(); // a failure shows as a failed write below
        const auto baseName = makeLegalNamePart (name, false);

        for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
        {
            const auto target = userFolder.getNonexistentChildFile (baseName, extension, true);
            const auto uid = element.getStringAttribute ("uid");

            if (uid.isEmpty() || isUidTaken (uid, uidsWritten))
                element.setAttribute ("uid", makeUnusedUid (target.getFullPathName(), uidsWritten));

            const auto result = writeNewPresetFile (element, target);

            if (result == WriteResult::taken)
                continue;

            if (result == WriteResult::written)
            {
                lastWritten = target;
                namesWritten.add (name);
                uidsWritten.insert (element.getStringAttribute ("uid"));
            }

            break;
        }
    }

    if (lastWritten == juce::File() || ! lastWritten.existsAsFile())
        return;

    refresh();

    PresetInfo imported;

    if (findPresetByFile (lastWritten, imported))
        selectPreset (imported.itemId);
}

//==============================================================================
void PluginPresetManager::openPresetFolder()
{
    ensurePresetFolderExists();

    if (presetFolder.isDirectory())
        platform::openFolderInFileBrowser (presetFolder);
}

juce::AudioProcessorEditor* PluginPresetManager::getEditor() const
{
    auto* combo = presetCombo.getComponent();
    return combo != nullptr ? combo->findParentComponentOfClass<juce::AudioProcessorEditor>() : nullptr;
}

//==============================================================================
void PluginPresetManager::updatePresetCombo()
{
    auto* combo = getCombo();

    if (combo == nullptr)
        return;

    combo->clear (juce::dontSendNotification);
    combo->presetMenu.clear();

    int currentItemId = 0;
    comboSyncedUid = processor.getCurrentPresetUid();
    addPresetItems (presetTree, comboSyncedUid, *combo, &combo->presetMenu, currentItemId);

    if (currentItemId > 0)
        combo->setSelectedId (currentItemId, juce::dontSendNotification);

    requestComboUpdate();
}

void PluginPresetManager::addPresetItems (juce::XmlElement& parent, const juce::String& currentUid, juce::ComboBox& combo,
                                          juce::PopupMenu* menu, int& foundItemId)
{
    for (auto* child : parent.getChildIterator())
    {
        if (isPresetElement (*child))
        {
            const auto itemId = readIntAttribute (*child, "itemId");

            if (itemId < 1)
                continue;

            auto text = child->getStringAttribute ("preset_name");

            if (text.isEmpty())
                text = "(Unnamed preset)";

            if (child->getStringAttribute ("uid") == currentUid)
                foundItemId = itemId;

            combo.addItem (text, itemId);

            if (menu != nullptr)
                menu->addItem (itemId, text, true, false);

            continue;
        }

        if (child->getFirstChildElement() == nullptr)
            continue;

        const auto groupName = getPresetElementName (*child);

        if (groupName.isNotEmpty())
            combo.addSectionHeading (groupName);

        if (menu == nullptr)
        {
            addPresetItems (*child, currentUid, combo, nullptr, foundItemId);
        }
        else if (groupName.equalsIgnoreCase ("User"))
        {
            // The user's presets follow a separator on the same level instead of a sub-menu.
            menu->addSeparator();
            addPresetItems (*child, currentUid, combo, menu, foundItemId);
        }
        else
        {
            juce::PopupMenu subMenu;
            addPresetItems (*child, currentUid, combo, &subMenu, foundItemId);

            bool holdsItems = false;

            for (juce::PopupMenu::MenuItemIterator it (subMenu); it.next();)
                holdsItems = holdsItems || ! it.getItem().isSeparator;

            if (holdsItems)
                menu->addSubMenu (groupName, subMenu);
        }
    }
}

void PluginPresetManager::updateComboSelection()
{
    applyComboSelection();
}

void PluginPresetManager::applyComboSelection()
{
    auto* combo = getCombo();
    PresetInfo current;

    if (combo == nullptr || ! findPresetByUid (processor.getCurrentPresetUid(), current) || current.itemId < 1)
        return;

    // The selection follows the current preset when that changed. While it stays the same, a
    // selection that differs is a choice whose load is still on its way (the combo box notifies
    // asynchronously), and putting the old one back here would undo the user's choice.
    if (current.uid != comboSyncedUid)
    {
        if (combo->getSelectedId() != current.itemId)
            combo->setSelectedId (current.itemId, juce::dontSendNotification);

        comboSyncedUid = current.uid;
    }

    combo->presetModified = current.modified;
    combo->repaint();
}

void PluginPresetManager::handleAsyncUpdate()
{
    if (needsComboUpdate.exchange (false))
        applyComboSelection();
}

//==============================================================================
void PluginPresetManager::requestComboUpdate()
{
    needsComboUpdate = true;

    // Any thread may move a parameter: only the message thread posts.
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
    else
        markUpdateDue();
}

void PluginPresetManager::parameterChanged (const juce::String&, float) { requestComboUpdate(); }
void PluginPresetManager::parameterValueChanged (int, float) { requestComboUpdate(); }
void PluginPresetManager::parameterGestureChanged (int, bool) { requestComboUpdate(); }

void PluginPresetManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.getUndoManager())
        requestComboUpdate();
}

void PluginPresetManager::actionListenerCallback (const juce::String& actionMessage)
{
    if (actionMessage != "ABSC")
        return;

    auto* combo = getCombo();
    PresetInfo current;

    if (combo != nullptr && findPresetByUid (processor.getCurrentPresetUid(), current) && current.itemId > 0 && current.itemId != combo->getSelectedId())
    {
        combo->setSelectedId (current.itemId, juce::dontSendNotification);
        comboSyncedUid = current.uid;
    }
}

} // namespace cmn
