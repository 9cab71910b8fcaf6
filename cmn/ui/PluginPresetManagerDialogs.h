#pragma once

#include "cmn/ui/PluginPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginEditor;

/* The three preset prompts are the content of a FullClientDialog over the editor, which owns
   them. A button never acts on the manager while the prompt is up: it closes the overlay and
   posts its effect, holding only a weak reference to the manager, so the prompt is gone before
   anything it started runs and nothing happens when the editor closed in between. Each prompt
   answers once: a second click before the overlay has closed does nothing. Escape closes a
   prompt as Cancel does. */

/** Asks for the name of a new preset ("Save Preset As"). "Ok" saves under the typed name and
    then hands the callback 1 when the preset was written, 0 when it was not. */
class PluginPresetManager::AskUserAboutPresetName : public juce::Component
{
public:
    AskUserAboutPresetName (PluginPresetManager& manager, const juce::String& suggestedName,
                            juce::ModalComponentManager::Callback* callback);
    ~AskUserAboutPresetName() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::Label& getLabel() noexcept { return label; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void okClicked();
    void cancelClicked();
    void updateOkButton();

    std::unique_ptr<juce::ModalComponentManager::Callback> callback;
    juce::WeakReference<PluginPresetManager> manager;
    juce::String presetName;
    juce::Label label;
    juce::TextEditor nameEditor;
    juce::TextButton okButton { "Ok" }, cancelButton { "Cancel" };
    bool answered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutPresetName)
};

/** Asks what to do with unsaved changes before another preset is loaded ("Preset has changes").
    "Yes" saves (as a new preset when the current one is not the user's) and goes to the target
    only once the save succeeded; "No" goes to the target and drops the changes. The target is
    the preset chosen when the question was asked, whatever the list became meanwhile. */
class PluginPresetManager::AskUserAboutSaveChanges : public juce::Component
{
public:
    AskUserAboutSaveChanges (PluginEditor& editor, PluginPresetManager& manager, int targetItemId, bool saveAsNew);
    ~AskUserAboutSaveChanges() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String getText() const;
    juce::TextButton& getYesButton() noexcept { return yesButton; }
    juce::TextButton& getNoButton() noexcept { return noButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void yesClicked();
    void noClicked();
    void cancelClicked();

    juce::WeakReference<PluginPresetManager> manager;
    juce::Component::SafePointer<juce::Component> presetCombo;
    juce::String targetUid; // empty without a target
    bool saveAsNew;
    juce::TextButton yesButton { "Yes" }, noButton { "No" }, cancelButton { "Cancel" };
    bool answered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutSaveChanges)
};

/** Asks before a user preset is deleted ("Delete Preset"). */
class PluginPresetManager::AskUserAboutDelete : public juce::Component
{
public:
    AskUserAboutDelete (PluginEditor& editor, PluginPresetManager& manager, const juce::String& uid);
    ~AskUserAboutDelete() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String getText() const;
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    void okClicked();
    void cancelClicked();

    juce::WeakReference<PluginPresetManager> manager;
    juce::String presetUid;
    juce::String presetName;
    juce::TextButton okButton { "Ok" }, cancelButton { "Cancel" };
    bool answered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutDelete)
};

/** Selects a preset, by uid, once a save-as succeeded (a result above 0). The uid, not the item
    id, is kept because saving under a new name renumbers the items. */
class PluginPresetManager::SelectAfterSaveCallback : public juce::ModalComponentManager::Callback
{
public:
    SelectAfterSaveCallback (PluginPresetManager& manager, const juce::String& uid);
    void modalStateFinished (int result) override;

    const juce::String& getUid() const noexcept { return uid; }

private:
    juce::WeakReference<PluginPresetManager> manager;
    juce::String uid;
};

} // namespace cmn
