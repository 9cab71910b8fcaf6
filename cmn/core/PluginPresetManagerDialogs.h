#pragma once

#include "cmn/core/PluginPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginEditor;

/** Asks for the name of a new preset ("Save Preset As"). */
class PluginPresetManager::AskUserAboutPresetName : public juce::Component
{
public:
    AskUserAboutPresetName (PluginPresetManager& manager, const juce::String& suggestedName,
                            juce::ModalComponentManager::Callback* callback);
    ~AskUserAboutPresetName() override;

private:
    std::unique_ptr<juce::ModalComponentManager::Callback> callback;
    juce::WeakReference<PluginPresetManager> manager;
    juce::String presetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutPresetName)
};

/** Asks what to do with unsaved changes before another preset is loaded ("Preset has changes"). */
class PluginPresetManager::AskUserAboutSaveChanges : public juce::Component
{
public:
    AskUserAboutSaveChanges (PluginEditor& editor, PluginPresetManager& manager, int targetItemId, bool saveAsNew);
    ~AskUserAboutSaveChanges() override;

private:
    juce::WeakReference<PluginPresetManager> manager;
    int targetItemId;
    bool saveAsNew;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutSaveChanges)
};

/** Asks before a user preset is deleted ("Delete Preset"). */
class PluginPresetManager::AskUserAboutDelete : public juce::Component
{
public:
    AskUserAboutDelete (PluginEditor& editor, PluginPresetManager& manager, const juce::String& uid);
    ~AskUserAboutDelete() override;

private:
    juce::WeakReference<PluginPresetManager> manager;
    juce::String presetUid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskUserAboutDelete)
};

/** Selects a preset, by uid, once a save-as finished. */
class PluginPresetManager::SelectAfterSaveCallback : public juce::ModalComponentManager::Callback
{
public:
    SelectAfterSaveCallback (PluginPresetManager& manager, const juce::String& uid);
    void modalStateFinished (int result) override;

private:
    juce::WeakReference<PluginPresetManager> manager;
    juce::String uid;
};

} // namespace cmn
