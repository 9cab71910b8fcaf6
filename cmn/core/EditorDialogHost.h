#pragma once

#include "cmn/core/FullClientDialogOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{

/** What the processor needs of its editor to talk to the user: the editor implements it (the
    frame's PluginEditor through FullClientDialogHost), so the processor asks for dialogs without
    knowing how they are drawn. An editor that does not implement it shows nothing. Message
    thread only. */
class EditorDialogHost
{
public:
    virtual ~EditorDialogHost() = default;

    /** Shows content, owned from now on by the host, in a dialog over the editor. */
    virtual void showDialog (const juce::String& title, juce::Component* content,
                             const FullClientDialogOptions& options) = 0;

    /** A message box over the editor with one button, or with that button and "Cancel"; the
        callback, owned from now on by the host (may be null), gets the answer. */
    virtual void showMessageBox (const juce::String& title, const juce::String& text, const juce::String& buttonText,
                                 bool withCancel, juce::ModalComponentManager::Callback* callback) = 0;
};

} // namespace cmn
