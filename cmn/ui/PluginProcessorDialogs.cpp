// The processor's dialog hooks: messages and questions open as overlays inside the editor.
#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/FullClientDialog.h"

namespace cmn
{

// Dialogs open as overlays inside the active editor.
bool PluginProcessor::showDialogInEditor (const juce::String& title, juce::Component* content, bool flagA, bool flagB)
{
    auto* editor = getActiveEditor();

    if (editor == nullptr)
        return false;

    FullClientDialog::show (editor, title, content, flagA, flagB, 0.25f);
    return true;
}

void PluginProcessor::showQuestionAsync (const juce::String& text, std::function<void (int)> callback,
                                         const juce::String& buttonText)
{
    if (text.isEmpty())
        return;

    juce::MessageManager::callAsync ([text, callback = std::move (callback), buttonText]() mutable
    {
        FullClientDialog::MessageBox::showWithCancel (text, std::move (callback), buttonText);
    });
}

void PluginProcessor::showMessageAsync (const juce::String& text, std::function<void (int)> callback)
{
    if (text.isEmpty())
        return;

    juce::MessageManager::callAsync ([text, callback = std::move (callback)]() mutable
    {
        FullClientDialog::MessageBox::show (text, std::move (callback), "OK");
    });
}

} // namespace cmn
