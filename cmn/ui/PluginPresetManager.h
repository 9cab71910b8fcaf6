#pragma once

#include "cmn/core/FlaggedAsyncUpdater.h"
#include "cmn/core/PluginProcessor.h"
#include "cmn/core/PresetBackgroundScan.h"
#include "cmn/core/PresetFolderScan.h"
#include "cmn/core/PresetTree.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <set>

namespace cmn
{
class PluginPresetCombo;

/** The controller of the presets in the editor: keeps the preset tree (PresetTree, read by
    PresetFolderScan), fills the toolbar's preset combo box, loads presets into the processor, tells whether the
    current preset was modified, and saves, deletes and imports preset files, asking the user
    through its dialogs. The current preset itself is the processor's currentPresetUid, so it
    outlives the editor that owns this manager. Runs on the message thread; the parameter
    callbacks only mark the combo box for an update. Works without a combo box too. */
class PluginPresetManager : public juce::AudioProcessorValueTreeState::Listener,
                            public juce::ActionListener,
                            public juce::AudioProcessorParameter::Listener,
                            public FlaggedAsyncUpdater,
                            public juce::ChangeBroadcaster,
                            public juce::ChangeListener
{
public:
    /** One preset of the tree. */
    using PresetInfo = cmn::PresetInfo;

    // The dialogs (PluginPresetManagerDialogs.h).
    class AskUserAboutPresetName;
    class AskUserAboutSaveChanges;
    class AskUserAboutDelete;
    class SelectAfterSaveCallback;

    static constexpr const char* groupNameAttribute = PresetTree::groupNameAttribute;
    static constexpr int maxFolderDepth = PresetFolderScan::maxFolderDepth;

    /** The combo box, when given, is the toolbar's PluginPresetCombo. */
    explicit PluginPresetManager (PluginProcessor& processorToUse, juce::Component* presetComboToUse = nullptr);
    ~PluginPresetManager() override;

    /** Reads the preset folder again on a background thread; the tree (the default preset as
        item 1, then the folder's presets) and the combo box are replaced when the scan is done.
        Until then the list stays as it is; the constructor starts with the default preset
        alone and shows the current preset's remembered name. */
    void refresh();

    /** Whether a scan of the preset folder has been started and its list has not arrived yet. */
    bool isScanning() const noexcept { return backgroundScan.isRunning(); }

    /** Adds the folder's presets and groups to parent, numbering them on from the item count. */
    void scanPresetFolder (juce::XmlElement& parent, const juce::File& folder);

    /** "preset" followed by the current item count. */
    juce::String makePresetTag() const { return tree.makePresetTag(); }

    /** Reads one preset element of the tree. */
    static PresetInfo readPresetInfo (const juce::XmlElement& element) { return PresetTree::readPresetInfo (element); }

    //==============================================================================
    /** Depth-first finders over the tree (or below parent); out.modified is true only for the
        current preset whose state differs from its tree copy. */
    bool findPresetByUid (const juce::String& uid, PresetInfo& out, juce::XmlElement* parent = nullptr);
    bool findPresetByItemId (int itemId, PresetInfo& out, juce::XmlElement* parent = nullptr);
    bool findPresetByFile (const juce::File& file, PresetInfo& out, juce::XmlElement* parent = nullptr);

    /** Goes to a preset, first asking about unsaved changes. */
    void selectPreset (int itemId);
    /** Loads a preset into the processor without asking. */
    bool loadPreset (int itemId, juce::XmlElement* parent = nullptr);
    void setCurrentPreset (const juce::String& uid);
    void selectPreviousPreset();
    void selectNextPreset();
    bool hasPreviousPreset();
    bool hasNextPreset();
    void selectDefaultPreset();
    bool isCurrentPresetModified();
    bool isCurrentPresetUser();

    //==============================================================================
    /** Overwrites the current user preset's file with the state. */
    bool savePreset();
    /** Asks for a name, then saves under it; takes ownership of the callback (may be null). */
    void savePresetAs (juce::ModalComponentManager::Callback* callback);
    /** Saves the state as a new preset in "User"; "/" and "\\" in the name make sub-folders.
        A name refused by checkTypedName writes nothing and shows why. */
    bool savePresetWithName (const juce::String& name);
    /** Why a typed name cannot be saved (nothing legal left of it, or too many folders for
        the list to show); empty when it can. */
    juce::String checkTypedName (const juce::String& name) const;
    /** Asks, then deletes the current user preset. */
    void deleteCurrentPreset();
    /** Deletes a user preset without asking. */
    bool deletePreset (const juce::String& uid);

    /** The processor's current state as a preset file's root element: the tag made from the
        display name, one attribute per parameter in the processor's order, "uid" (the given
        one when not empty) and "preset_name" when a name is given. */
    static juce::XmlElement createPresetXml (PluginProcessor& processor, const juce::String& uid,
                                             const juce::String& name);
    juce::XmlElement createPresetXml (const juce::String& uid, const juce::String& name);
    bool writePresetFile (juce::XmlElement& element, const juce::File& file, bool quiet);
    juce::String makeUniquePresetName (const juce::String& name);
    bool presetNameExists (const juce::String& name, juce::XmlElement* parent = nullptr);

    /** Whether a drag carries a preset file, and the import of dropped ones into "User". */
    bool isInterestedInFiles (const juce::StringArray& files);
    void filesDropped (const juce::StringArray& files, int x, int y);

    //==============================================================================
    /** Creates the preset folder when it is missing; false when it cannot be made. */
    bool ensurePresetFolderExists();
    const juce::File& getPresetFolder();
    /** Shows the preset folder in the system's file browser. */
    void openPresetFolder();

    /** The nearest juce::AudioProcessorEditor among the combo box's parents, or null. */
    juce::AudioProcessorEditor* getEditor() const;
    juce::Component* getPresetCombo() const noexcept { return presetCombo.getComponent(); }
    PluginProcessor& getProcessor() const noexcept { return processor; }

    void updatePresetCombo();
    void updateComboSelection();

    const juce::XmlElement& getPresetTree() const noexcept { return tree.getRoot(); }
    int getItemCount() const noexcept { return tree.getItemCount(); }

    /** Points the manager at another preset folder and reads it (in the background, as refresh). */
    void setPresetFolder (const juce::File& folder);

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void actionListenerCallback (const juce::String& message) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    PluginProcessor& processor;
    std::atomic<bool> needsComboUpdate { false };
    juce::File presetFolder;
    juce::Component::SafePointer<juce::Component> presetCombo;
    PresetTree tree;

private:
    void startScan();
    void takeScannedTree (PresetTree scanned);
    /** A file was written or deleted and the tree updated in place: a scan running meanwhile may
        have missed it, so its result is read again rather than taken. */
    void noteTreeEdited() noexcept { ++treeEdits; }
    void requestComboUpdate();
    /** Whether a dialog covers the editor; drops wait for it to close. */
    bool isDialogOpen() const;
    /** Writes one checked preset into "User" and adds it to the tree; its uid, or empty. */
    juce::String importPresetFile (juce::XmlElement& element);

    PluginPresetCombo* getCombo() const;
    bool findPreset (juce::XmlElement* element, PresetInfo& out);
    void storeStateToPresetElement();
    /** Lets the processor keep the current preset's name for the next editor's first moments. */
    void rememberCurrentName();
    /** Adds the presets below parent to the combo box's own list and/or to a nested menu
        (either may be null); foundItemId gets the item of currentUid. */
    void addPresetItems (juce::XmlElement& parent, const juce::String& currentUid, juce::ComboBox* combo,
                         juce::PopupMenu* menu, int& foundItemId);
    void applyComboSelection();
    void showFailure (const juce::String& title, const juce::String& text);
    void showWriteError (const juce::File& file);
    juce::String makeUniquePresetName (const juce::String& name, const juce::StringArray& alsoTaken);
    bool isUidTaken (const juce::String& uid, const std::set<juce::String>& alsoTaken);
    juce::String makeUnusedUid (const juce::String& path, const std::set<juce::String>& alsoTaken);

    /** The current preset's uid when the combo box's selection was last set to it. */
    juce::String comboSyncedUid;

    /** In-place edits of the tree so far, and their count when the running scan started. */
    int treeEdits = 0, editsAtScanStart = 0;
    PresetBackgroundScan backgroundScan;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginPresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetManager)
};

} // namespace cmn
