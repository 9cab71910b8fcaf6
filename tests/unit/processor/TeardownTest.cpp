// Destroying a processor: on any host thread without a deadlock, never while an update still runs
// in it, and with its editor closed while the whole effect still exists.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "plugin/CopperhazeProcessor.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/MinimalFrameProcessor.h"

using namespace copperhaze::test;

namespace
{
/** The frame with the effect's parameters and no processing of its own. */
class BareEffect : public MinimalFrameProcessor
{
public:
    BareEffect() : MinimalFrameProcessor (&CopperhazeProcessor::addEffectParameters) {}

    void setDrive (float normalised)
    {
        parameters.getParameter ("drive")->setValueNotifyingHost (normalised);
    }
};

/** An effect whose updates take a while, and which notes an update that runs after its
    destruction has begun. Its destructor keeps the object whole for a moment after detaching,
    so such an update would still find readable memory to be caught in. */
class SlowUpdateEffect : public BareEffect
{
public:
    explicit SlowUpdateEffect (std::atomic<int>& lateUpdatesToUse) : lateUpdates (lateUpdatesToUse)
    {
        finishConstruction();
    }

    ~SlowUpdateEffect() override
    {
        prepareForDestruction();
        destroying = true;
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }

    void parameterValueUpdated (const juce::String&, float) override
    {
        if (destroying)
            ++lateUpdates;

        std::this_thread::sleep_for (std::chrono::microseconds (30));

        if (destroying)
            ++lateUpdates;
    }

private:
    std::atomic<int>& lateUpdates;
    std::atomic<bool> destroying { false };
};

/** An editor whose teardown reaches the effect, as the frame's editor does when it has the
    processor delete its analysers. */
class ClosingEditor : public juce::AudioProcessorEditor
{
public:
    explicit ClosingEditor (cmn::PluginProcessor& p) : juce::AudioProcessorEditor (p), effect (p)
    {
        setSize (200, 100);
    }

    ~ClosingEditor() override { effect.deleteAnalysers(); }

private:
    cmn::PluginProcessor& effect;
};

/** Counts the calls that reach its own override of deleteAnalysers. */
class EditorEffect : public BareEffect
{
public:
    explicit EditorEffect (std::atomic<int>& effectCallsToUse) : effectCalls (effectCallsToUse)
    {
        finishConstruction();
    }

    ~EditorEffect() override { prepareForDestruction(); }

    juce::AudioProcessorEditor* createEditor() override { return new ClosingEditor (*this); }
    bool hasEditor() const override { return true; }

    void deleteAnalysers() override
    {
        ++effectCalls;
        cmn::PluginProcessor::deleteAnalysers();
    }

private:
    std::atomic<int>& effectCalls;
};
}

//==============================================================================
TEST (Teardown, DestroyingOnAWorkerWhileTheMessageThreadWaitsForThatWorkerFinishes)
{
    for (const bool updateDelivered : { false, true })
    {
        SCOPED_TRACE (updateDelivered ? "after the first update" : "with the first update pending");

        auto processor = std::make_unique<CopperhazeProcessor>();

        if (updateDelivered)
            runPendingMessages();

        processor->parameters.getParameter ("drive")->setValueNotifyingHost (0.7f);
        ASSERT_TRUE (processor->isUpdatePending());

        juce::WaitableEvent destroyed { true }; // stays signalled
        std::thread worker ([&] { processor.reset(); destroyed.signal(); });

        // The message thread waits for the worker and runs no messages meanwhile.
        const bool finished = destroyed.wait (5000);

        // A worker stuck on the message thread is let go, so that the test can end.
        while (! destroyed.wait (10))
            runPendingMessages();

        worker.join();
        EXPECT_TRUE (finished) << "the worker was still blocked after 5 s";

        // The message that was pending finds nothing to deliver to.
        runPendingMessages();
    }
}

TEST (Teardown, AnUpdateRunningWhileAWorkerDestroysTheEffectEndsFirst)
{
    std::atomic<int> lateUpdates { 0 };

    for (int iteration = 0; iteration < 150; ++iteration)
    {
        auto* effect = new SlowUpdateEffect (lateUpdates);
        std::atomic<bool> destroyed { false };

        // A host thread automates, then destroys the instance while the message thread is busy
        // delivering the updates it caused.
        std::thread worker ([&] {
            for (int change = 0; change < 12; ++change)
            {
                effect->setDrive ((change % 2) != 0 ? 0.2f : 0.8f);
                std::this_thread::sleep_for (std::chrono::microseconds (40));
            }

            delete effect;
            destroyed = true;
        });

        while (! destroyed)
            runPendingMessages();

        worker.join();
        runPendingMessages();
    }

    EXPECT_EQ (lateUpdates, 0);
}

//==============================================================================
TEST (Teardown, AnEditorLeftOpenIsClosedWhileTheEffectStillExists)
{
    std::atomic<int> effectCalls { 0 };
    auto effect = std::make_unique<EditorEffect> (effectCalls);

    auto* editor = effect->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (effect->getActiveEditor(), editor);

    // The host destroys the processor with its editor still open: the editor's teardown must
    // reach the effect's override, not the base's (or a pure virtual) of a half-destroyed object.
    effect.reset();
    EXPECT_EQ (effectCalls, 1);
}

TEST (Teardown, AnEditorClosedByTheHostFirstIsNotClosedAgain)
{
    std::atomic<int> effectCalls { 0 };
    auto effect = std::make_unique<EditorEffect> (effectCalls);

    std::unique_ptr<juce::AudioProcessorEditor> editor (effect->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // What the plug-in wrappers do when the host closes the editor.
    effect->editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_EQ (effectCalls, 1);
    EXPECT_EQ (effect->getActiveEditor(), nullptr);

    effect.reset();
    EXPECT_EQ (effectCalls, 1);
}
