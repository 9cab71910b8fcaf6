// The processor's dialog hooks: messages and questions open inside the editor, through the
// dialog host it implements, so that the processor never knows how they are drawn.
#include "cmn/core/EditorDialogHost.h"
#include "cmn/core/PluginProcessor.h"

namespace cmn
{

namespace
{
    EditorDialogHost* findDialogHost (PluginProcessor& processor)
    {
        return dynamic_cast<EditorDialogHost*> (processor.getActiveEditor());
    }

    /** Posts a message box for this processor. Hosts may hold several instances, and the most
        recently constructed one is not necessarily the one asking: the post keeps a weak
        reference to the asking processor and opens the box over that processor's own editor,
        found when the post runs. With the processor or its editor gone, nothing is shown. */
    void postBoxFor (PluginProcessor& processor, bool withCancel, const juce::String& text,
                     std::function<void (int)> callback, const juce::String& buttonText)
    {
        juce::MessageManager::callAsync ([weakProcessor = juce::WeakReference<PluginProcessor> (&processor), withCancel,
                                          text, callback = std::move (callback), buttonText]() mutable {
            auto* owner = weakProcessor.get();
            auto* host = owner != nullptr ? findDialogHost (*owner) : nullptr;

            if (host == nullptr)
                return;

            auto* resultCallback = callback != nullptr ? juce::ModalCallbackFunction::create (std::move (callback))
                                                       : nullptr;
            host->showMessageBox (owner->getPluginDisplayName(), text, buttonText, withCancel, resultCallback);
        });
    }
}

bool PluginProcessor::showDialogInEditor (const juce::String& title, juce::Component* content,
                                          const FullClientDialogOptions& options)
{
    auto* host = findDialogHost (*this);

    if (host == nullptr)
        return false;

    host->showDialog (title, content, options);
    return true;
}

void PluginProcessor::showQuestionAsync (const juce::String& text, std::function<void (int)> callback,
                                         const juce::String& buttonText)
{
    if (text.isEmpty())
        return;

    postBoxFor (*this, true, text, std::move (callback), buttonText);
}

void PluginProcessor::showMessageAsync (const juce::String& text, std::function<void (int)> callback)
{
    if (text.isEmpty())
        return;

    postBoxFor (*this, false, text, std::move (callback), "OK");
}

} // namespace cmn
