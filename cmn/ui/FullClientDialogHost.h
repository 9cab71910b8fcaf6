#pragma once

#include "cmn/core/EditorDialogHost.h"

namespace cmn
{

/** The processor's dialogs as FullClientDialog overlays covering one editor. An editor derives
    from it, naming itself as the area to cover. */
class FullClientDialogHost : public EditorDialogHost
{
public:
    explicit FullClientDialogHost (juce::Component& editorToCover) : editor (editorToCover) {}

    void showDialog (const juce::String& title, juce::Component* content, const FullClientDialogOptions& options) override;
    void showMessageBox (const juce::String& title, const juce::String& text, const juce::String& buttonText,
                         bool withCancel, juce::ModalComponentManager::Callback* callback) override;

private:
    juce::Component& editor;
};

} // namespace cmn
