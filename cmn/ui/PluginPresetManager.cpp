#include "cmn/ui/PluginPresetManager.h"
#include "cmn/core/PresetCodec.h"
#include "cmn/core/PresetFiles.h"
#include "cmn/core/PresetNames.h"
#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginPresetCombo.h"
#include "cmn/ui/PluginPresetManagerDialogs.h"
#include "platform/FolderOpener.h"
#include "platform/FreedMemory.h"

namespace cmn
{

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

    // The editor opens with the default preset alone; the folder's presets follow from the
    // background scan (a folder of thousands takes seconds to read).
    tree.reset (*processor.getDefaultStateXml());
    refresh();
    updatePresetCombo();
}

PluginPresetManager::~PluginPresetManager()
{
    detachAsyncUpdates();

    processor.getUndoManager().removeChangeListener (this);
    processor.removeActionListener (this);

    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);

    if (auto* combo = getCombo())
    {
        combo->onChange = nullptr;
        combo->presetMenuBuilder = nullptr;
    }

    // The scanned tree was built on a scan thread, in that thread's heap: freed here it would
    // stay resident, and every editor opened and closed would add a tree's worth.
    backgroundScan.cancel();
    tree = PresetTree();
    platform::returnFreedMemoryToSystem();
}

void PluginPresetManager::refresh()
{
    if (! presetFolder.isDirectory())
        ensurePresetFolderExists();

    startScan();
}

void PluginPresetManager::startScan()
{
    editsAtScanStart = treeEdits;
    backgroundScan.start (*processor.getDefaultStateXml(), presetFolder, processor.getPresetFileExtension(),
                          [this] (PresetTree scanned) { takeScannedTree (std::move (scanned)); });
}

void PluginPresetManager::takeScannedTree (PresetTree scanned)
{
    // A Save As, delete or import meanwhile changed the folder and the tree: the scan may have
    // listed the folder before or after it, so the folder is read again rather than merged.
    if (treeEdits != editsAtScanStart)
    {
        startScan();
        return;
    }

    tree = std::move (scanned);
    platform::returnFreedMemoryToSystem(); // the tree replaced may have come from an earlier scan
    updatePresetCombo();
    sendChangeMessage(); // the toolbar's buttons follow the current preset, now found
}

void PluginPresetManager::setPresetFolder (const juce::File& folder)
{
    presetFolder = folder;
    tree.reset (*processor.getDefaultStateXml());
    refresh();
    updatePresetCombo();
}

void PluginPresetManager::scanPresetFolder (juce::XmlElement& parent, const juce::File& folder)
{
    PresetFolderScan scan (tree, processor.getPresetFileExtension());
    scan.scanFolder (parent, folder);
}

juce::XmlElement PluginPresetManager::createPresetXml (PluginProcessor& processor, const juce::String& uid,
                                                       const juce::String& name)
{
    return PresetCodec::createPresetXml (processor, uid, name);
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
    /** How often a save picks the next free file name when the chosen one was taken meanwhile. */
    constexpr int maxNameAttempts = 16;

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

    juce::String getDisplayName (const juce::String& presetName)
    {
        return presetName.isNotEmpty() ? presetName : juce::String ("(Unnamed preset)");
    }
}

//==============================================================================
PluginPresetCombo* PluginPresetManager::getCombo() const
{
    return dynamic_cast<PluginPresetCombo*> (presetCombo.getComponent());
}

bool PluginPresetManager::findPreset (juce::XmlElement* element, PresetInfo& out)
{
    if (element == nullptr)
        return false;

    out = PresetTree::readPresetInfo (*element);
    out.modified = out.uid == processor.getCurrentPresetUid() && ! processor.isStateEqualToXml (*element);
    return true;
}

bool PluginPresetManager::findPresetByUid (const juce::String& uid, PresetInfo& out, juce::XmlElement* parent)
{
    return findPreset (tree.findByUid (uid, parent), out);
}

bool PluginPresetManager::findPresetByItemId (int itemId, PresetInfo& out, juce::XmlElement* parent)
{
    return findPreset (tree.findByItemId (itemId, parent), out);
}

bool PluginPresetManager::findPresetByFile (const juce::File& file, PresetInfo& out, juce::XmlElement* parent)
{
    if (! file.existsAsFile())
        return false;

    return findPreset (tree.findByFile (file, parent), out);
}

//==============================================================================
bool PluginPresetManager::loadPreset (int itemId, juce::XmlElement* parent)
{
    auto* element = tree.findByItemId (itemId, parent);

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

    rememberCurrentName();

    processor.updateStateTree (true);
    sendChangeMessage();
}

void PluginPresetManager::rememberCurrentName()
{
    PresetInfo current;

    if (findPresetByUid (processor.getCurrentPresetUid(), current))
        processor.rememberPresetName (current.uid, getDisplayName (current.name));
}

void PluginPresetManager::storeStateToPresetElement()
{
    const auto uid = processor.getCurrentPresetUid();

    if (auto* element = tree.findByUid (uid))
        processor.storeStateToXml (*element);
}

void PluginPresetManager::selectPreset (int itemId)
{
    if (itemId < 1 || itemId > getItemCount())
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
    return findPresetByUid (processor.getCurrentPresetUid(), current) && current.itemId >= 1 && current.itemId < getItemCount();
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
bool PluginPresetManager::writePresetFile (juce::XmlElement& element, const juce::File& file, bool quiet)
{
    // Never replaces what is there: the callers write to names just found free, and a name
    // taken meanwhile is theirs to move on from, without a blocking question.
    if (PresetCodec::writeNewFile (element, file) == PresetCodec::WriteResult::written)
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

    // Only a user preset's own file is ever overwritten: never the default preset or a
    // factory preset, and never a folder that has taken the file's place (a failure the user
    // is told of, like every failed write).
    if (! findPresetByUid (processor.getCurrentPresetUid(), current) || ! current.isUser || current.file == juce::File())
        return false;

    auto element = createPresetXml (current.uid, current.name);
    element.setAttribute ("is_user", "1");

    if (! PresetCodec::replaceFile (element, current.file, presetFolder))
    {
        showWriteError (current.file);
        return false;
    }

    noteTreeEdited();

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

juce::String PluginPresetManager::checkTypedName (const juce::String& name) const
{
    // "User" is one level of the preset folder: the rest is what the scan lists below it.
    return PresetNames::readTypedName (name, maxFolderDepth - 1).problem;
}

bool PluginPresetManager::savePresetWithName (const juce::String& name)
{
    const ScopedWaitCursor waitCursor;
    const auto typed = PresetNames::readTypedName (name, maxFolderDepth - 1);

    // A refused name writes nothing: a file that the list would never show, or one named only
    // by its extension, would leave the current preset pointing at nothing.
    if (typed.problem.isNotEmpty())
    {
        showFailure ("Save Preset As", typed.problem);
        return false;
    }

    // The folder is checked all the same, links included, before anything is made.
    const auto userFolder = presetFolder.getChildFile ("User");
    auto folder = userFolder;

    for (const auto& folderName : typed.folders)
        folder = folder.getChildFile (folderName);

    const auto extension = processor.getPresetFileExtension();

    if (presetFolder == juce::File() || ! PresetNames::staysWithin (folder, userFolder))
    {
        showWriteError (folder.getChildFile (typed.fileName + extension));
        return false;
    }

    folder.createDirectory(); // a failure shows as a failed write below

    juce::File file;

    for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
    {
        file = folder.getNonexistentChildFile (typed.fileName, extension, true);

        auto element = createPresetXml (makeUnusedUid (file.getFullPathName(), {}), typed.presetName);
        element.setAttribute ("is_user", "1");

        const auto result = PresetCodec::writeNewFile (element, file);

        if (result == PresetCodec::WriteResult::taken)
            continue;

        if (result == PresetCodec::WriteResult::failed)
            break;

        // The new file goes into the tree where a scan would list it: no scan of the folder.
        const auto uid = element.getStringAttribute ("uid");
        tree.insertPresetFile (presetFolder, file, std::move (element), uid);
        noteTreeEdited();
        setCurrentPreset (uid);
        updatePresetCombo();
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
    return PresetNames::makeUnique (name, [&] (const juce::String& candidate) {
        return presetNameExists (candidate) || alsoTaken.contains (candidate, true);
    });
}

bool PluginPresetManager::presetNameExists (const juce::String& name, juce::XmlElement* parent)
{
    return tree.hasPresetNamed (name, parent);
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

    // It is, when it still holds the uid, or when the list gave it a uid of its own path because
    // its stored one was missing, the default preset's, or another file's (a copy).
    const auto storedUid = stored.getStringAttribute ("uid");
    auto* holder = tree.findByUid (storedUid);
    const bool storedUidIsNotItsOwn = storedUid.isEmpty() || storedUid == defaultPresetUid || (holder != nullptr && ! isSamePath (holder->getStringAttribute ("preset_file"), preset.file.getFullPathName()));

    if (storedUid != uid && ! (storedUidIsNotItsOwn && PresetFolderScan::isPathUidOf (uid, preset.file)))
    {
        showFailure ("Delete error!", "The file '" + fileName + "' holds another preset now");
        return false;
    }

    if (! preset.file.deleteFile())
    {
        showFailure ("Delete error!", "Unable to delete file '" + fileName + "'");
        return false;
    }

    noteTreeEdited();

    // Only the current preset hands over to its neighbour; deleting another one leaves the
    // state the user is working on alone.
    if (uid == processor.getCurrentPresetUid())
        loadPreset (preset.itemId < getItemCount() ? preset.itemId + 1 : preset.itemId - 1);

    tree.removePreset (uid);
    updatePresetCombo();
    return true;
}

//==============================================================================
bool PluginPresetManager::isInterestedInFiles (const juce::StringArray& files)
{
    if (isDialogOpen())
        return false;

    const auto extension = processor.getPresetFileExtension();

    for (const auto& path : files)
        if (PresetNames::hasExtension (path, extension))
            return true;

    return false;
}

bool PluginPresetManager::isDialogOpen() const
{
    if (auto* editor = getEditor())
        for (auto* child : editor->getChildren())
            if (dynamic_cast<FullClientDialog*> (child) != nullptr)
                return true;

    return false;
}

void PluginPresetManager::filesDropped (const juce::StringArray& files, int, int)
{
    // A drop while a preset question or dialog is open would change the list under it: the
    // answer must act on what the user saw when asked.
    if (isDialogOpen() || presetFolder == juce::File())
        return;

    const auto extension = processor.getPresetFileExtension();
    juce::StringArray refused;
    juce::String lastUid;

    for (const auto& path : files)
    {
        if (! PresetNames::hasExtension (path, extension))
            continue;

        juce::XmlElement element ("preset");

        if (! juce::File::isAbsolutePath (path) || ! PresetCodec::readImportableFile (juce::File (path), processor, element))
        {
            refused.add ("'" + juce::File (path).getFileName() + "'");
            continue;
        }

        if (const auto uid = importPresetFile (element); uid.isNotEmpty())
            lastUid = uid;
    }

    if (! refused.isEmpty())
        showFailure ("Import error!", "Not a preset of this plug-in, so not imported: " + refused.joinIntoString (", "));

    if (lastUid.isEmpty())
        return;

    updatePresetCombo();

    PresetInfo imported;

    if (findPresetByUid (lastUid, imported))
        selectPreset (imported.itemId);
}

juce::String PluginPresetManager::importPresetFile (juce::XmlElement& element)
{
    const auto name = makeUniquePresetName (element.hasAttribute ("preset_name") ? element.getStringAttribute ("preset_name")
                                                                                 : juce::String ("dropped_preset"));
    element.setAttribute ("preset_name", name);

    // An imported preset is the user's own, so it can be saved and deleted like one saved here.
    element.setAttribute ("is_user", "1");

    const auto userFolder = presetFolder.getChildFile ("User");
    userFolder.createDirectory(); // a failure shows as a failed write below

    auto baseName = PresetNames::makeLegalNamePart (name, false);

    if (baseName.isEmpty())
        baseName = "dropped_preset";

    for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
    {
        const auto target = userFolder.getNonexistentChildFile (baseName, processor.getPresetFileExtension(), true);
        const auto uid = element.getStringAttribute ("uid");

        if (uid.isEmpty() || isUidTaken (uid, {}))
            element.setAttribute ("uid", makeUnusedUid (target.getFullPathName(), {}));

        const auto result = PresetCodec::writeNewFile (element, target);

        if (result == PresetCodec::WriteResult::taken)
            continue;

        if (result == PresetCodec::WriteResult::failed)
            return {};

        const auto written = element.getStringAttribute ("uid");
        tree.insertPresetFile (presetFolder, target, element, written);
        noteTreeEdited();
        return written;
    }

    return {};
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
    addPresetItems (tree.getRoot(), comboSyncedUid, combo, nullptr, currentItemId);

    // The nested menu is built when the popup opens, from the tree as it is then.
    combo->presetMenuBuilder = [this] (juce::PopupMenu& menu) {
        int unused = 0;
        addPresetItems (tree.getRoot(), {}, nullptr, &menu, unused);
    };

    if (currentItemId > 0)
        combo->setSelectedId (currentItemId, juce::dontSendNotification);
    else if (isScanning())
        combo->setText (processor.getCurrentPresetName(), juce::dontSendNotification); // until the list arrives

    rememberCurrentName();
    requestComboUpdate();
}

void PluginPresetManager::addPresetItems (juce::XmlElement& parent, const juce::String& currentUid, juce::ComboBox* combo,
                                          juce::PopupMenu* menu, int& foundItemId)
{
    for (auto* child : parent.getChildIterator())
    {
        if (isPresetElement (*child))
        {
            const auto itemId = readIntAttribute (*child, "itemId");

            if (itemId < 1)
                continue;

            const auto text = getDisplayName (child->getStringAttribute ("preset_name"));

            if (child->getStringAttribute ("uid") == currentUid)
                foundItemId = itemId;

            if (combo != nullptr)
                combo->addItem (text, itemId);

            if (menu != nullptr)
                menu->addItem (itemId, text, true, false);

            continue;
        }

        if (child->getFirstChildElement() == nullptr)
            continue;

        const auto groupName = getPresetElementName (*child);

        if (groupName.isNotEmpty() && combo != nullptr)
            combo->addSectionHeading (groupName);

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

            // Moved, not copied: a folder of thousands would be copied once per level.
            if (holdsItems)
                menu->addSubMenu (groupName, std::move (subMenu));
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
    if (actionMessage == PluginProcessor::presetTreeChangedMessage)
    {
        refresh();
        return;
    }

    if (actionMessage != "ABSC")
        return;

    rememberCurrentName();

    auto* combo = getCombo();
    PresetInfo current;

    if (combo != nullptr && findPresetByUid (processor.getCurrentPresetUid(), current) && current.itemId > 0 && current.itemId != combo->getSelectedId())
    {
        combo->setSelectedId (current.itemId, juce::dontSendNotification);
        comboSyncedUid = current.uid;
    }
}

} // namespace cmn
