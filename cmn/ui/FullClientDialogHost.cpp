/*
 * Passes dialog and message box requests on to FullClientDialog, with the editor as the component
 * to show them over. Nothing is kept between calls.
 */
#include "cmn/ui/FullClientDialogHost.h"
#include "cmn/ui/FullClientDialog.h"

namespace cmn
{

void FullClientDialogHost::showDialog (const juce::String& title, juce::Component* content, const FullClientDialogOptions& options)
{
    FullClientDialog::show (&editor, title, content, options);
}

void FullClientDialogHost::showMessageBox (const juce::String& title, const juce::String& text, const juce::String& buttonText,
                                           bool withCancel, juce::ModalComponentManager::Callback* callback)
{
    // Both variants take the callback before the button text, the reverse of this method's order.
    if (withCancel)
        FullClientDialog::MessageBox::showWithCancel (&editor, title, text, callback, buttonText);
    else
        FullClientDialog::MessageBox::show (&editor, title, text, callback, buttonText);
}

} // namespace cmn
