// Closing Copperhaze's editor while the host's audio thread runs and a message from the
// processor's dialog hook is open over the editor: what a host does when the user closes the
// window at any moment. In process, because a host cannot reach the dialog hook through the
// plug-in's binary.
#include <gtest/gtest.h>

#include "cmn/ui/FullClientDialog.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/common/SilenceAudioThread.h"
#include "tests/gui/ui/GuiTestSupport.h"

#include <atomic>
#include <thread>

using namespace copperhaze::test;

namespace
{

/** The editor as a host shows it: a top-level window of its own. */
std::unique_ptr<juce::AudioProcessorEditor> openEditorToClose (CopperhazeProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    if (editor != nullptr)
    {
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpUntil ([&] { return editor->isShowing(); });
    }

    return editor;
}

void closeEditor (CopperhazeProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

juce::Component* findMessageBox (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (dynamic_cast<cmn::FullClientDialog*> (child) != nullptr && child->isVisible())
            return child;

    return nullptr;
}
}

TEST (EditorClosing, WithAMessageOpenAndAudioRunningTheMessageGoesWithoutAnAnswerAndAudioGoesOn)
{
    CopperhazeProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    SilenceAudioThread audio (processor);

    std::vector<int> results;

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        auto editor = openEditorToClose (processor);
        ASSERT_NE (editor, nullptr);

        // The callback holds a token, to see that it is released with the box.
        auto token = std::make_shared<int> (round);
        processor.showMessageAsync ("The preset folder was created.",
                                    [&results, token] (int result) { results.push_back (result); });
        ASSERT_TRUE (pumpUntil ([&] { return findMessageBox (*editor) != nullptr; }, 5000)) << "no message over the editor";

        const auto blocksBeforeClosing = audio.getBlocks();
        closeEditor (processor, editor);

        // A box closed other than by its buttons never answers; its callback goes with it. The
        // audio thread is never held up by the closing.
        EXPECT_TRUE (pumpUntil ([&] { return token.use_count() == 1; }, 3000)) << "the message's callback outlives it";
        EXPECT_TRUE (pumpUntil ([&] { return audio.getBlocks() > blocksBeforeClosing + 20; }, 3000));
        dispatchPendingMessages();
        EXPECT_TRUE (results.empty());
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    // A message asked for after the editor closed has nowhere to show and never answers.
    processor.showMessageAsync ("Too late", [&results] (int result) { results.push_back (result); });
    dispatchPendingMessages();
    EXPECT_TRUE (results.empty());
}
