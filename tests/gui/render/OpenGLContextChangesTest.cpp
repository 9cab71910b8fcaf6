// The changed juce::OpenGLContext on a plain renderer in a real window under Xvfb: its NanoVG
// graphics context, the frame area handed to the renderer, and the frame-rate cap.
#include <gtest/gtest.h>

#include "tests/gui/render/RenderTestSupport.h"

#include <chrono>
#include <cmath>

using namespace copperhaze::test;

namespace
{
/** Records what the context hands it, and draws a red square through NanoVG on blue. */
class RecordingRenderer : public juce::OpenGLRenderer
{
public:
    explicit RecordingRenderer (juce::OpenGLContext& c) : context (c) {}

    void newOpenGLContextCreated() override
    {
        auto* g = context.nanoVGContext;
        nanoVGReadyAtCreation = g != nullptr && g->nvg != nullptr;
        ++creations;
    }

    void renderOpenGL() override
    {
        using namespace juce::gl;

        GLint viewport[4] {};
        glGetIntegerv (GL_VIEWPORT, viewport);

        if (context.renderArea != juce::Rectangle<int> (viewport[0], viewport[1], viewport[2], viewport[3]))
            ++framesWithOtherArea;

        lastRenderWidth = context.renderArea.getWidth();

        glClearColor (0.0f, 0.0f, 1.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        if (auto* g = context.nanoVGContext)
        {
            g->beginFrame (context.renderArea.getWidth(), context.renderArea.getHeight());
            g->setFill (juce::Colours::red);
            g->fillRect (juce::Rectangle<float> (10.0f, 10.0f, 30.0f, 30.0f));
            g->endFrame();
        }

        ++frames;
    }

    void openGLContextClosing() override
    {
        nanoVGPresentAtClosing = context.nanoVGContext != nullptr;
        ++closings;
    }

    juce::OpenGLContext& context;
    std::atomic<int> creations { 0 }, frames { 0 }, closings { 0 }, framesWithOtherArea { 0 };
    std::atomic<int> lastRenderWidth { 0 };
    std::atomic<bool> nanoVGReadyAtCreation { false }, nanoVGPresentAtClosing { false };
};

class OpenGLContextChangesTest : public testing::Test
{
protected:
    juce::Component host, target;
    juce::OpenGLContext context;
    RecordingRenderer recorder { context };

    void SetUp() override
    {
        juce::NanoVGGraphicsContext::prepareGlyphMap();

        host.setBounds (60, 60, 220, 180);
        target.setBounds (10, 10, 200, 160);
        host.addAndMakeVisible (target);
        host.addToDesktop (0);
        host.setVisible (true);

        attachRenderingContext (context, recorder, target);

        ASSERT_TRUE (waitForFrames (3)) << "the OpenGL context never rendered";
    }

    void TearDown() override
    {
        context.detach();
        host.removeFromDesktop();
    }

    bool waitForFrames (int count)
    {
        const int target = recorder.frames + count;
        return pumpMessagesUntil ([this, target] { return recorder.frames >= target; });
    }

    /** Whether a frame of the renderer has NanoVG's red square on the cleared blue. */
    bool showsRedSquareOnBlue()
    {
        juce::Image frame;

        context.executeOnGLThread ([&] (juce::OpenGLContext& c) {
            recorder.renderOpenGL();
            frame = toImage (readBackBuffer (c.renderArea.getWidth(), c.renderArea.getHeight()),
                             c.renderArea.getWidth(), c.renderArea.getHeight());
        },
                                   true);

        return frame.isValid() && coloursMatch (pixelAt (frame, 25, 25), juce::Colours::red) && coloursMatch (pixelAt (frame, 100, 100), juce::Colours::blue);
    }
};

double expectedRefreshRate()
{
    // The display's own rate when it reports a plausible one, else 60 Hz.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto hz = display != nullptr ? display->verticalFrequencyHz.value_or (0.0) : 0.0;
    return (std::isfinite (hz) && hz >= 20.0 && hz <= 1000.0) ? hz : 60.0;
}
}

TEST_F (OpenGLContextChangesTest, RendererFindsNanoVGReadyAndGetsTheFrameArea)
{
    EXPECT_EQ (recorder.creations, 1);
    EXPECT_TRUE (recorder.nanoVGReadyAtCreation);
    EXPECT_EQ (recorder.framesWithOtherArea, 0) << "renderArea differs from the viewport JUCE set";

    const auto scale = context.getRenderingScale();
    EXPECT_EQ (recorder.lastRenderWidth, juce::roundToInt (target.getWidth() * scale));
    EXPECT_TRUE (showsRedSquareOnBlue());
}

TEST_F (OpenGLContextChangesTest, DetachDeletesNanoVGAndAttachingAgainMakesAFreshOne)
{
    context.detach();

    EXPECT_EQ (recorder.closings, 1);
    EXPECT_TRUE (recorder.nanoVGPresentAtClosing) << "the renderer may release NanoVG resources while closing";
    EXPECT_EQ (context.nanoVGContext, nullptr);

    context.attachTo (target);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return recorder.creations == 2; }));
    EXPECT_TRUE (recorder.nanoVGReadyAtCreation);
    ASSERT_TRUE (waitForFrames (3));
    EXPECT_TRUE (showsRedSquareOnBlue());
}

TEST_F (OpenGLContextChangesTest, HidingDeletesNanoVGAtOnceWhileItsContextIsStillCurrent)
{
    target.setVisible (false);

    // JUCE shut the GL context down synchronously; NanoVG went with it, not at the next start.
    EXPECT_EQ (recorder.closings, 1);
    EXPECT_TRUE (recorder.nanoVGPresentAtClosing);
    EXPECT_EQ (context.nanoVGContext, nullptr);

    target.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return recorder.creations == 2; }));
    ASSERT_TRUE (waitForFrames (3));
    EXPECT_TRUE (showsRedSquareOnBlue());
}

TEST_F (OpenGLContextChangesTest, MovingToAnotherWindowReplacesNanoVGWithoutHarmingTheNewOne)
{
    juce::Component otherHost;
    otherHost.setBounds (400, 300, 220, 180);
    otherHost.addToDesktop (0);
    otherHost.setVisible (true);

    otherHost.addAndMakeVisible (target);

    EXPECT_EQ (recorder.closings, 1);
    EXPECT_TRUE (recorder.nanoVGPresentAtClosing);

    // A NanoVG left over from the old GL context and deleted later would delete the new one's
    // GL objects (they get the same names); the new one must draw correctly.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return recorder.creations == 2; }));
    ASSERT_TRUE (waitForFrames (3));
    EXPECT_TRUE (showsRedSquareOnBlue());

    context.detach();
    otherHost.removeAllChildren();
    otherHost.removeFromDesktop();
}

TEST_F (OpenGLContextChangesTest, ContinuousRepaintingIsCappedAtTheDisplayRefreshRate)
{
    // Xvfb has no vertical sync, so swapping never waits: without the cap this loop would render
    // as fast as the CPU allows. Count frames over about one second.
    const int framesBefore = recorder.frames;
    const auto start = std::chrono::steady_clock::now();
    pumpMessagesFor (1000);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const int frames = recorder.frames - framesBefore;

    const auto rate = expectedRefreshRate();
    RecordProperty ("frames", frames);
    RecordProperty ("refreshRate", juce::String (rate).toStdString());

    // No frame starts sooner than one refresh after the previous one.
    EXPECT_LE (frames, (int) std::floor (seconds * rate) + 3);
    EXPECT_GT (frames, 0);
}
