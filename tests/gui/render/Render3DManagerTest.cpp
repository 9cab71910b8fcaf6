// The renderer registry in a real window under Xvfb: which renderer calls happen, when, on which
// thread, and where render3D is placed.
#include <gtest/gtest.h>

#include "tests/gui/render/RenderTestSupport.h"

using namespace copperhaze::test;

namespace
{
class Render3DManagerTest : public testing::Test
{
protected:
    RenderTestWindow window;

    void SetUp() override
    {
        ASSERT_TRUE (window.waitForFrames()) << "the OpenGL context never rendered";
    }

    bool waitFrames (int frames = 3) { return window.waitForFrames (frames); }
};
}

TEST_F (Render3DManagerTest, ShownRendererIsInitialisedOnceDrawnEveryFrameAndReleasedWhenHidden)
{
    auto& probe = window.addProbe ({ 20, 20, 50, 40 });
    window.manager->addRenderer (&probe);
    ASSERT_TRUE (waitFrames (5));

    // One pass may have been under way already, the next initialises, the rest draw.
    EXPECT_EQ (probe.inits, 1);
    EXPECT_GE (probe.renders, 3);
    EXPECT_EQ (probe.releases, 0);

    probe.setVisible (false);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.releases == 1; }));
    const int rendersWhenHidden = probe.renders;
    ASSERT_TRUE (waitFrames (3));
    EXPECT_EQ (probe.renders, rendersWhenHidden) << "a hidden renderer is not drawn";

    probe.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.inits == 2; }));
    ASSERT_TRUE (waitFrames (2));
    EXPECT_GT (probe.renders, rendersWhenHidden);
    EXPECT_FALSE (probe.calledOnMessageThread) << "renderer calls belong to the OpenGL thread";
}

TEST_F (Render3DManagerTest, RemovingARendererReturnsOnlyAfterItWasReleasedOnTheOpenGLThread)
{
    auto& probe = window.addProbe ({ 20, 20, 50, 40 });
    std::atomic<bool> releasedOnMessageThread { true };
    probe.onRelease = [&] (ProbeRenderer&) {
        releasedOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    };
    window.manager->addRenderer (&probe);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.renders > 0; }));

    window.manager->removeRenderer (&probe);

    // No waiting or message pumping in between: the release must already have happened.
    EXPECT_EQ (probe.releases, 1);
    EXPECT_FALSE (releasedOnMessageThread);
    EXPECT_EQ (window.manager->indexOf (&probe), -1);

    const int rendersAfterRemoval = probe.renders;
    ASSERT_TRUE (waitFrames (3));
    EXPECT_EQ (probe.renders, rendersAfterRemoval);
    EXPECT_EQ (probe.releases, 1);
}

TEST_F (Render3DManagerTest, OnlyRenderer3DComponentsAreRegisteredAndOnlyOnce)
{
    juce::Component plain;
    window.editor.addAndMakeVisible (plain);
    window.manager->addRenderer (&plain);
    window.manager->addRenderer (nullptr);
    EXPECT_EQ (window.manager->indexOf (&plain), -1);
    EXPECT_EQ (window.manager->indexOf (nullptr), -1);

    auto& probe = window.addProbe ({ 5, 5, 10, 10 });
    window.manager->addRenderer (&probe);
    window.manager->addRenderer (&probe);
    EXPECT_EQ (window.manager->indexOf (&probe), 1) << "after the window's frame clock";

    auto& second = window.addProbe ({ 30, 5, 10, 10 });
    window.manager->addRenderer (&second);
    EXPECT_EQ (window.manager->indexOf (&second), 2);

    ASSERT_TRUE (waitFrames (3));
    EXPECT_EQ (probe.inits, 1);
}

TEST_F (Render3DManagerTest, RendererOutsideTheEditorIsNotDrawnUntilItIsPutInside)
{
    auto& probe = window.addProbe ({ 20, 20, 30, 30 }, false);
    probe.setVisible (true);
    window.manager->addRenderer (&probe);
    ASSERT_TRUE (waitFrames (4));
    EXPECT_EQ (probe.inits, 0);
    EXPECT_EQ (probe.renders, 0);

    window.editor.addAndMakeVisible (probe);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.renders > 0; }));
    EXPECT_EQ (probe.inits, 1);
}

TEST_F (Render3DManagerTest, ClosingTheContextReleasesEveryInitialisedRendererExactlyOnce)
{
    auto& shown1 = window.addProbe ({ 10, 10, 20, 20 });
    auto& shown2 = window.addProbe ({ 40, 10, 20, 20 });
    auto& hidden = window.addProbe ({ 70, 10, 20, 20 }, false);

    for (auto* probe : { &shown1, &shown2, &hidden })
        window.manager->addRenderer (probe);

    // Put in place already hidden, so it is never initialised.
    hidden.setVisible (false);
    window.editor.addChildComponent (hidden);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown1.renders > 0 && shown2.renders > 0; }));

    window.manager->openGLContext.detach();

    EXPECT_EQ (shown1.releases, 1);
    EXPECT_EQ (shown2.releases, 1);
    EXPECT_EQ (window.frameClock->releases, 1);
    EXPECT_EQ (hidden.inits, 0);
    EXPECT_EQ (hidden.releases, 0);
    EXPECT_EQ (window.manager->openGLContext.nanoVGContext, nullptr);
}

TEST_F (Render3DManagerTest, RenderIsClippedToEveryPixelTheComponentTouchesAndPlacedAtItsCorner)
{
    // A parent scaled by 1.5 puts the probe at fractional pixel positions.
    juce::Component parent;
    parent.setBounds (0, 0, 100, 100);
    parent.setTransform (juce::AffineTransform::scale (1.5f));
    window.editor.addAndMakeVisible (parent);

    auto& probe = window.addProbe ({ 3, 3, 7, 7 }, false);
    parent.addAndMakeVisible (probe);

    float scissor[4] {}, xform[6] {};
    float renderScale = 0.0f;
    probe.onRender = [&] (ProbeRenderer& p) {
        auto* nvg = p.getGraphics()->nvg;
        renderScale = (float) p.manager.openGLContext.getRenderingScale();
        nvgCurrentTransform (nvg, xform);

        // The scissor in pixels: read it with the transform taken away.
        nvgSave (nvg);
        nvgResetTransform (nvg);
        nvgCurrentScissor (nvg, &scissor[0], &scissor[1], &scissor[2], &scissor[3]);
        nvgRestore (nvg);
    };
    window.manager->addRenderer (&probe);
    const bool rendered = pumpMessagesUntil ([&] { return probe.renders > 1; });

    // The callback uses this test's locals: unregister before reading them.
    window.manager->removeRenderer (&probe);
    ASSERT_TRUE (rendered);

    const auto s = renderScale;
    ASSERT_GT (s, 0.0f);

    // Bounds in the editor: 3 * 1.5 = 4.5 to (3 + 7) * 1.5 = 15, times the render scale.
    const auto left = std::floor (4.5f * s), top = std::floor (4.5f * s);
    const auto right = std::ceil (15.0f * s), bottom = std::ceil (15.0f * s);
    EXPECT_FLOAT_EQ (scissor[0], left);
    EXPECT_FLOAT_EQ (scissor[1], top);
    EXPECT_FLOAT_EQ (scissor[2], right - left);
    EXPECT_FLOAT_EQ (scissor[3], bottom - top);

    // render3D draws in its own coordinates: (0, 0) at the clip's corner, scaled by s.
    EXPECT_FLOAT_EQ (xform[0], s);
    EXPECT_FLOAT_EQ (xform[1], 0.0f);
    EXPECT_FLOAT_EQ (xform[2], 0.0f);
    EXPECT_FLOAT_EQ (xform[3], s);
    EXPECT_FLOAT_EQ (xform[4], left);
    EXPECT_FLOAT_EQ (xform[5], top);
}

TEST_F (Render3DManagerTest, ComponentDeletedWithoutUnregisteringIsDroppedWithoutCallingIt)
{
    // Deleting a component runs its Renderer3D destructor before JUCE reports the deletion, so
    // calling release3D then would reach an object that is gone (a pure virtual call).
    auto probe = std::make_unique<ProbeRenderer> (*window.manager, false);
    probe->setBounds (10, 10, 20, 20);
    window.editor.addAndMakeVisible (*probe);
    window.manager->addRenderer (probe.get());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return probe->renders > 0; }));

    // Keep the OpenGL thread parked while the component goes, so that it cannot be mid-frame.
    juce::WaitableEvent parked, resume;
    window.manager->openGLContext.executeOnGLThread ([&] (juce::OpenGLContext&) {
        parked.signal();
        resume.wait (20000);
    },
                                                     false);
    ASSERT_TRUE (parked.wait (20000));

    auto* address = probe.get();
    const int releases = probe->releases;
    probe.reset();
    resume.signal();

    EXPECT_EQ (releases, 0);
    EXPECT_EQ (window.manager->indexOf (address), -1);
    EXPECT_TRUE (waitFrames (3)) << "frames go on without the deleted component";
}

TEST_F (Render3DManagerTest, WithoutNanoVGTheFrameIsClearedButNothingIsDrawn)
{
    window.manager->backgroundColour = juce::Colour (0xff204060);

    // Stands in for a NanoVG that could not be created: from this point the context has none.
    auto& breaker = window.addProbe ({ 0, 0, 5, 5 });
    breaker.onInit = [] (ProbeRenderer& p) {
        auto* g = p.getGraphics();
        nvgDeleteGL3 (std::exchange (g->nvg, nullptr));
    };

    auto& painter = window.addProbe ({ 20, 20, 100, 100 });
    painter.onRender = [] (ProbeRenderer& p) {
        juce::Graphics g (*p.getGraphics());
        g.fillAll (juce::Colours::red);
    };

    window.manager->addRenderer (&breaker);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return breaker.inits == 1; }));
    window.manager->addRenderer (&painter);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return painter.inits == 1; }));

    // Nothing is drawn any more, so passes are counted by what still happens in them: a hidden
    // renderer is released in the next pass and initialised again in the one after showing it.
    auto& clock = *window.frameClock;
    clock.setVisible (false);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clock.releases == 1; }));
    clock.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clock.inits == 2; }));

    EXPECT_EQ (painter.renders, 0);

    const auto frame = window.readFrame();
    ASSERT_TRUE (frame.isValid());
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 60, 60), juce::Colour (0xff204060)));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 200, 200), juce::Colour (0xff204060)));

    window.manager->removeRenderer (&painter);
    EXPECT_EQ (painter.releases, 1);
}

TEST_F (Render3DManagerTest, TheContextIsOpenGL32CoreWithDepthAndStencilBuffers)
{
    // JUCE falls back to a legacy context without a word when the 3.2 core one cannot be made;
    // NanoVG's GL3 back end and the shaders need the core one, so the pass checks what it got.
    struct ContextFacts
    {
        int major = 0, minor = 0, profileMask = 0, depthBits = 0, stencilBits = 0;
        juce::String version, renderer;
    };

    ContextFacts facts;
    std::atomic<bool> seen { false };

    auto& probe = window.addProbe ({ 0, 0, 10, 10 });
    probe.onRender = [&] (ProbeRenderer&) {
        using namespace juce::gl;

        if (seen)
            return;

        glGetIntegerv (GL_MAJOR_VERSION, &facts.major);
        glGetIntegerv (GL_MINOR_VERSION, &facts.minor);
        glGetIntegerv (GL_CONTEXT_PROFILE_MASK, &facts.profileMask);

        // The window's own framebuffer: its depth and stencil buffers, whatever JUCE has bound.
        GLint previousFramebuffer = 0;
        glGetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
        glBindFramebuffer (GL_DRAW_FRAMEBUFFER, 0);
        glGetFramebufferAttachmentParameteriv (GL_DRAW_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                               &facts.depthBits);
        glGetFramebufferAttachmentParameteriv (GL_DRAW_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                               &facts.stencilBits);
        glBindFramebuffer (GL_DRAW_FRAMEBUFFER, (GLuint) previousFramebuffer);

        facts.version = juce::String ((const char*) glGetString (GL_VERSION));
        facts.renderer = juce::String ((const char*) glGetString (GL_RENDERER));
        seen = true;
    };
    window.manager->addRenderer (&probe);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return seen.load(); }));

    RecordProperty ("gl_version", facts.version.toStdString());
    RecordProperty ("gl_renderer", facts.renderer.toStdString());
    SCOPED_TRACE ((facts.version + " on " + facts.renderer).toStdString());
    EXPECT_GE (facts.major * 10 + facts.minor, 32);
    EXPECT_NE (facts.profileMask & juce::gl::GL_CONTEXT_CORE_PROFILE_BIT, 0);
    EXPECT_GE (facts.depthBits, 16);
    EXPECT_GE (facts.stencilBits, 8);
}

TEST_F (Render3DManagerTest, WithoutContinuousRepaintingMovesShowingHidingAndRequestsStillRenderFrames)
{
    auto& manager = *window.manager;
    auto& probe = window.addProbe ({ 20, 20, 50, 40 });
    manager.addRenderer (&probe);
    ASSERT_TRUE (waitFrames (2));
    manager.openGLContext.setContinuousRepainting (false);

    // A quarter of a second without a frame.
    const auto becomesQuiet = [&] {
        for (int i = 0; i < 20; ++i)
        {
            const int before = manager.getRenderedFrameCount();
            pumpMessagesFor (250);

            if (manager.getRenderedFrameCount() == before)
                return true;
        }

        return false;
    };

    const auto frameFollows = [&] (const std::function<void()>& change) {
        const int before = manager.getRenderedFrameCount();
        change();
        return pumpMessagesUntil ([&] { return manager.getRenderedFrameCount() > before; }, 5000);
    };

    ASSERT_TRUE (becomesQuiet()) << "frames go on while nothing changes";

    EXPECT_TRUE (frameFollows ([&] { probe.setTopLeftPosition (60, 30); })) << "move";
    ASSERT_TRUE (becomesQuiet());
    EXPECT_TRUE (frameFollows ([&] { probe.setSize (70, 50); })) << "resize";
    ASSERT_TRUE (becomesQuiet());
    EXPECT_TRUE (frameFollows ([&] { probe.setVisible (false); })) << "hide";
    ASSERT_TRUE (becomesQuiet());
    EXPECT_TRUE (frameFollows ([&] { probe.setVisible (true); })) << "show";
    ASSERT_TRUE (becomesQuiet());
    EXPECT_TRUE (frameFollows ([&] { manager.requestFrame(); })) << "request";

    // Requests made before the next frame share it.
    ASSERT_TRUE (becomesQuiet());
    const int before = manager.getRenderedFrameCount();
    for (int i = 0; i < 50; ++i)
        manager.requestFrame();
    pumpMessagesFor (250);
    EXPECT_GE (manager.getRenderedFrameCount() - before, 1);
    EXPECT_LE (manager.getRenderedFrameCount() - before, 3);

    // The hidden and shown renderer is drawn again in the frames that follow.
    EXPECT_GT (probe.renders, 0);
    EXPECT_EQ (probe.inits, 2);
}
