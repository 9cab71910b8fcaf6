// The processor's dialog hooks: messages and questions open as overlays inside the editor.
#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/FullClientDialog.h"

namespace cmn
{

namespace
{
    using BoxFunction = void (*) (juce::Component*, const juce::String&, const juce::String&,
                                  juce::ModalComponentManager::Callback*, const juce::String&);

    /** Posts a message box for this processor. Hosts may hold several instances, and the most
        recently constructed one is not necessarily the one asking: the post keeps a weak
        reference to the asking processor and opens the box over that processor's own editor,
        found when the post runs. With the processor or its editor gone, nothing is shown. */
    void postBoxFor (PluginProcessor& processor, BoxFunction showBox, const juce::String& text,
                     std::function<void (int)> callback, const juce::String& caption)
    {
        juce::MessageManager::callAsync ([weakProcessor = juce::WeakReference<PluginProcessor> (&processor), showBox,
                                          text, callback = std::move (callback), caption]() mutable {
            auto* owner = weakProcessor.get();
            auto* editor = owner != nullptr ? owner->getActiveEditor() : nullptr;

            if (editor == nullptr)
                return;

            auto* resultCallback = callback != nullptr ? juce::ModalCallbackFunction::create (std::move (callback))
                                                       : nullptr;
            showBox (editor, owner->getPluginDisplayName(), text, resultCallback, caption);
        });
    }
}

// Dialogs open as overlays inside the active editor.
bool PluginProcessor::showDialogInEditor (const juce::String& title, juce::Component* content,
                                          const FullClientDialogOptions& options)
{
    auto* editor = getActiveEditor();

    if (editor == nullptr)
        return false;

    FullClientDialog::show (editor, title, content, options);
    return true;
}

void PluginProcessor::showQuestionAsync (const juce::String& text, std::function<void (int)> callback,
                                         const juce::String& buttonText)
{
    if (text.isEmpty())
        return;

    postBoxFor (*this, &FullClientDialog::MessageBox::showWithCancel, text, std::move (callback), buttonText);
}

void PluginProcessor::showMessageAsync (const juce::String& text, std::function<void (int)> callback)
{
    if (text.isEmpty())
        return;

    postBoxFor (*this, &FullClientDialog::MessageBox::show, text, std::move (callback), "OK");
}

} // namespace cmn
