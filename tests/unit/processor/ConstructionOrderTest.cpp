// In a plug-in, JUCE's message thread runs beside the host's thread that constructs the
// processor. The update that construction triggers must not reach the effect's overrides
// before the effect is fully built.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cmn/core/PresetFiles.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/common/MinimalFrameProcessor.h"

namespace
{
/** An effect whose constructor pauses until the test lets it go on, and which records whether
    message-thread work reached it before it was built. */
class PausingEffect : public copperhaze::test::MinimalFrameProcessor
{
public:
    PausingEffect (std::atomic<PausingEffect*>& underConstruction, juce::WaitableEvent& paused,
                   juce::WaitableEvent& goOn)
        : MinimalFrameProcessor (&CopperhazeProcessor::addEffectParameters)
    {
        underConstruction = this;
        paused.signal();
        goOn.wait (10000);
        built = true;
        finishConstruction();
    }

    ~PausingEffect() override { prepareForDestruction(); }

    void initPresetFolder (const juce::File&) override
    {
        ++folderCalls;
        reachedEarly = reachedEarly || ! built;
    }

    void parameterValueUpdated (const juce::String&, float) override
    {
        ++updates;
        reachedEarly = reachedEarly || ! built;
    }

    std::atomic<bool> built { false }, reachedEarly { false };
    std::atomic<int> folderCalls { 0 }, updates { 0 };
};
}

TEST (ConstructionOrder, MessageThreadWorkWaitsUntilTheEffectIsBuilt)
{
    // A first start: the constructor creates the preset folder and flags the start-up call.
    cmn::getDefaultPresetFolder().deleteRecursively();

    juce::WaitableEvent paused, goOn;
    std::atomic<PausingEffect*> underConstruction { nullptr };
    std::unique_ptr<PausingEffect> effect;
    std::thread hostThread ([&] { effect = std::make_unique<PausingEffect> (underConstruction, paused, goOn); });

    // The message thread delivers the update that the base's construction triggered while the
    // host's thread is still building the effect.
    ASSERT_TRUE (paused.wait (10000));
    underConstruction.load()->handleUpdateNowIfNeeded();

    goOn.signal();
    hostThread.join();
    ASSERT_NE (effect, nullptr);

    // Once built, the update is due again and does all that was flagged.
    EXPECT_TRUE (effect->isUpdatePending());
    effect->handleUpdateNowIfNeeded();

    EXPECT_FALSE (effect->reachedEarly);
    EXPECT_EQ (effect->folderCalls, 1);
    EXPECT_EQ (effect->updates, 7);
    EXPECT_TRUE (cmn::getDefaultPresetFolder().isDirectory());
}
