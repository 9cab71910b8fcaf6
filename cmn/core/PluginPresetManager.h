#pragma once

#include "cmn/core/FlaggedAsyncUpdater.h"
#include "cmn/core/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

#include <set>

namespace cmn
{
class PluginPresetCombo;

/** The order of siblings in the preset tree, as -1, 0 or 1: the built-in default preset first,
    the "User" group last, groups that hold something before presets and empty groups, and
    otherwise the names (tags) compared ignoring case. Unlike a rule-by-rule reading, this is a
    strict weak ordering for any pair, so sorting can never run past either end of the list. */
int comparePresetElements (const juce::XmlElement* a, const juce::XmlElement* b);

/** The name of a tree element: a group's folder name, or a preset's tag. */
juce::String getPresetElementName (const juce::XmlElement& element);

/** The controller of the presets: keeps the preset tree (the built-in default preset and every
    preset file under the preset folder, one group element per sub-folder, numbered and sorted),
    fills the toolbar's preset combo box, loads presets into the processor, tells whether the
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
    struct PresetInfo
    {
        juce::String uid;
        int itemId = 0;
        juce::String name;
        juce::File file;
        bool isUser = false;
        bool modified = false;
    };

    // The dialogs (PluginPresetManagerDialogs.h).
    class AskUserAboutPresetName;
    class AskUserAboutSaveChanges;
    class AskUserAboutDelete;
    class SelectAfterSaveCallback;

    /** The attribute that holds a group's folder name when the name is no valid XML tag
        (blanks, a leading digit); the group's tag is then a valid stand-in. */
    static constexpr const char* groupNameAttribute = "folder_name";

    /** How many folder levels below the preset folder the scan goes. */
    static constexpr int maxFolderDepth = 16;

    /** The combo box, when given, is the toolbar's PluginPresetCombo. */
    explicit PluginPresetManager (PluginProcessor& processorToUse, juce::Component* presetComboToUse = nullptr);
    ~PluginPresetManager() override;

    /** Rebuilds the tree (the default preset as item 1, then the scan of the preset folder) and
        refills the combo box. */
    void refresh();

    /** Adds the folder's presets and groups to parent, numbering them on from itemCount. */
    void scanPresetFolder (juce::XmlElement& parent, const juce::File& folder);

    /** "preset" followed by the current item count. */
    juce::String makePresetTag() const;

    /** Reads one preset element of the tree. */
    static PresetInfo readPresetInfo (const juce::XmlElement& element);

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
    /** Saves the state as a new preset in "User"; "/" and "\\" in the name make sub-folders. */
    bool savePresetWithName (const juce::String& name);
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

    const juce::XmlElement& getPresetTree() const noexcept { return presetTree; }
    int getItemCount() const noexcept { return itemCount; }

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
    juce::XmlElement presetTree { "presets" };
    int itemCount = 0;

private:
    void addDefaultPresetElement();
    void addPresetElement (juce::XmlElement& parent, const juce::File& file);
    void scanFolderContents (juce::XmlElement& parent, const juce::File& folder, int depth,
                             std::set<juce::String>& foldersEntered);
    bool isPresetFile (const juce::File& file);
    void requestComboUpdate();

    enum class WriteResult
    {
        written,
        taken,
        failed
    };

    PluginPresetCombo* getCombo() const;
    /** The first element below parent (the tree when null) whose attribute matches, depth first. */
    juce::XmlElement* findElement (juce::XmlElement* parent, const char* attribute,
                                   const std::function<bool (const juce::XmlElement&)>& matches);
    bool findPreset (juce::XmlElement* parent, const char* attribute,
                     const std::function<bool (const juce::XmlElement&)>& matches, PresetInfo& out);
    void storeStateToPresetElement();
    void addPresetItems (juce::XmlElement& parent, const juce::String& currentUid, juce::ComboBox& combo,
                         juce::PopupMenu* menu, int& foundItemId);
    void applyComboSelection();
    /** Writes a file that does not exist yet; an entry already there is left alone. */
    static WriteResult writeNewPresetFile (juce::XmlElement& element, const juce::File& file);
    void showFailure (const juce::String& title, const juce::String& text);
    void showWriteError (const juce::File& file);
    juce::String makeUniquePresetName (const juce::String& name, const juce::StringArray& alsoTaken);
    bool isUidTaken (const juce::String& uid, const std::set<juce::String>& alsoTaken);
    juce::String makeUnusedUid (const juce::String& path, const std::set<juce::String>& alsoTaken);

    /** The current preset's uid when the combo box's selection was last set to it. */
    juce::String comboSyncedUid;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginPresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetManager)
};

} // namespace cmn
