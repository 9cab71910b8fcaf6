// Copperhaze's editor in a window under Xvfb renders OpenGL frames only when something it shows
// changes: nothing new (no audio, or silence running through the processor) costs no frames,
// while a spectrum that moves and a knob that turns still bring them.
#include <gtest/gtest.h>

#include "cmn/ui/PluginEditor.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/common/MessageLoop.h"
#include "tests/gui/render/RenderTestSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

using namespace copperhaze::test;

namespace
{
constexpr double sampleRate = SineFeeder::sampleRate;
constexpr int blockSize = SineFeeder::blockSize;

// A handful allows for a stray repaint (a window manager event, a late layout).
constexpr int idleFrameAllowance = 5;

class EditorIdleFramesTest : public testing::Test
{
protected:
    EditorIdleFramesTest()
    {
        processor.prepareToPlay (sampleRate, blockSize);
        editor.reset (processor.createEditorIfNeeded());
        frame = dynamic_cast<cmn::PluginEditor*> (editor.get());

        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~EditorIdleFramesTest() override
    {
        editor.reset();
        processor.releaseResources();
    }

    int frames() const { return frame->renderManager->getRenderedFrameCount(); }

    /** Frames rendered while the message loop runs for a while. */
    int framesDuring (int milliseconds)
    {
        const int before = frames();
        pumpMessagesFor (milliseconds);
        return frames() - before;
    }

    /** Waits until the editor has been quiet for half a second; false if it never is. */
    bool becomesQuiet (int guardMilliseconds = 15000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) guardMilliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (framesDuring (500) <= 1)
                return true;

        return false;
    }

    /** Waits for at least a number of frames more than now. */
    bool framesCome (int count, int guardMilliseconds = 10000)
    {
        const int target = frames() + count;
        return pumpMessagesUntil ([&] { return frames() >= target; }, guardMilliseconds);
    }

    CopperhazeProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    cmn::PluginEditor* frame = nullptr;
};
}

TEST_F (EditorIdleFramesTest, NothingNewRendersNoFramesWhileASpectrumOrAKnobThatChangesDoes)
{
    ASSERT_NE (frame, nullptr);

    // Opening shows the editor: that takes frames.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return frames() > 0; })) << "the OpenGL context never rendered";
    ASSERT_TRUE (becomesQuiet()) << "the editor keeps rendering with no audio at all";

    // No audio at all.
    EXPECT_LE (framesDuring (1000), idleFrameAllowance);

    // Silence through the processor: the analysers keep producing the same floor-level curves
    // and the level bars stay empty.
    {
        SineFeeder silence (processor, 1000.0, 0.0);
        pumpMessagesFor (300); // the analysers' first blocks
        EXPECT_LE (framesDuring (1000), idleFrameAllowance) << "silence renders frames";
    }

    // A sine moves the spectrum and lights the level bars: frames come, and keep coming (how
    // many a second depends on the machine's speed under software OpenGL).
    {
        SineFeeder sine (processor, 1000.0, 0.5);
        EXPECT_TRUE (framesCome (10)) << "a sine renders no frames";
        EXPECT_GT (framesDuring (2000), 2 * idleFrameAllowance) << "a sine renders no more frames than silence";
    }

    // Once the curves and the bars have fallen back, the editor is quiet again.
    {
        SineFeeder silence (processor, 1000.0, 0.0);
        EXPECT_TRUE (becomesQuiet()) << "the editor keeps rendering after the sine stopped";
        EXPECT_LE (framesDuring (1000), idleFrameAllowance);
    }

    // A knob follows a parameter change from the host: its repaint renders a frame.
    auto& drive = *processor.parameters.getParameter ("drive");
    drive.setValueNotifyingHost (drive.getValue() < 0.5f ? 0.9f : 0.1f);
    EXPECT_TRUE (framesCome (1)) << "a turned knob renders no frame";
}
