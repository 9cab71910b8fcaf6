/*
 * Builds the preset manager's dialogs and its save-as callback, which store what they concern and
 * hold the manager weakly, so the reference reads null once the manager is destroyed.
 */
#include "cmn/core/PluginPresetManagerDialogs.h"

namespace cmn
{

// Still to come with the preset work: the dialogs show nothing yet.
PluginPresetManager::AskUserAboutPresetName::AskUserAboutPresetName (PluginPresetManager& m, const juce::String& suggestedName,
                                                                     juce::ModalComponentManager::Callback* c)
    : callback (c), manager (&m), presetName (suggestedName)
{
    setSize (400, 180);
}

// The callback is owned here, so it is deleted along with the dialog.
PluginPresetManager::AskUserAboutPresetName::~AskUserAboutPresetName() = default;

// The target is an item number, valid only until refresh() renumbers the tree.
PluginPresetManager::AskUserAboutSaveChanges::AskUserAboutSaveChanges (PluginEditor&, PluginPresetManager& m, int target, bool asNew)
    : manager (&m), targetItemId (target), saveAsNew (asNew)
{
    setSize (600, 180);
}

PluginPresetManager::AskUserAboutSaveChanges::~AskUserAboutSaveChanges() = default;

PluginPresetManager::AskUserAboutDelete::AskUserAboutDelete (PluginEditor&, PluginPresetManager& m, const juce::String& uid)
    : manager (&m), presetUid (uid)
{
    setSize (500, 180);
}

PluginPresetManager::AskUserAboutDelete::~AskUserAboutDelete() = default;

// Keeps a uid because, unlike an item number, it does not depend on the tree's current numbering.
PluginPresetManager::SelectAfterSaveCallback::SelectAfterSaveCallback (PluginPresetManager& m, const juce::String& u)
    : manager (&m), uid (u)
{
}

void PluginPresetManager::SelectAfterSaveCallback::modalStateFinished (int) {}

} // namespace cmn
