/*
 * Puts a real window with a running render loop under a test's control and turns what was drawn
 * into images with checkable pixels. The test stays on the message thread while renderer callbacks
 * run on the OpenGL thread, so the two meet through the probes' atomic counters. Waiting for
 * frames means watching the window's own one-pixel probe, which has to stay visible for that. A
 * frame is read by running a pass on the OpenGL thread, copying the back buffer and flipping its
 * rows. A separate feeder thread supplies audio at real-time pace.
 */
#include "tests/gui/render/RenderTestSupport.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace copperhaze::test
{

//==============================================================================
ProbeRenderer::ProbeRenderer (juce::Render3DManager& managerToUse, bool leaveManagerOnDestruction)
    : manager (managerToUse), leaveManager (leaveManagerOnDestruction)
{
    setInterceptsMouseClicks (false, false);
}

ProbeRenderer::~ProbeRenderer()
{
    // Unregistering here, while the object is still a whole ProbeRenderer, lets the manager call
    // release3D on it. With the flag false, a component can be deleted while still registered.
    if (leaveManager)
        manager.removeRenderer (this);
}

void ProbeRenderer::init3D()
{
    noteThread();
    ++inits;

    // The count goes up before the callback runs, so a test waiting on the count may continue
    // while the callback is still busy.
    if (onInit)
        onInit (*this);
}

void ProbeRenderer::render3D()
{
    noteThread();
    ++renders;

    if (onRender)
        onRender (*this);
}

void ProbeRenderer::release3D()
{
    noteThread();
    ++releases;

    if (onRelease)
        onRelease (*this);
}

juce::NanoVGGraphicsContext* ProbeRenderer::getGraphics() const
{
    return manager.openGLContext.nanoVGContext;
}

void ProbeRenderer::noteThread()
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        calledOnMessageThread = true;
}

//==============================================================================
RenderTestWindow::RenderTestWindow (int width, int height)
{
    // The host is 20 larger each way and the editor sits at (10, 10), leaving a margin of 10 on
    // every side: 320 x 240 gives a host of 340 x 260.
    host.setBounds (40, 40, width + 20, height + 20);
    editor.setBounds (10, 10, width, height);
    host.addAndMakeVisible (editor);
    host.addToDesktop (0);
    host.setVisible (true);

    manager = std::make_unique<juce::Render3DManager> (editor);
    frameClock = std::make_unique<ProbeRenderer> (*manager);
    frameClock->setBounds (0, 0, 1, 1);
    editor.addAndMakeVisible (*frameClock);
    // Registered before any probe, so it takes index 0 and the tests' renderers follow from 1.
    manager->addRenderer (frameClock.get());
}

RenderTestWindow::~RenderTestWindow()
{
    // Probes keep a reference to the manager and call it from their destructors, so they must all
    // go before it does.
    probes.clear();
    frameClock.reset();
    manager.reset();
    host.removeFromDesktop();
}

ProbeRenderer& RenderTestWindow::addProbe (juce::Rectangle<int> bounds, bool addToEditor)
{
    // Each probe has its own allocation, so references returned earlier stay valid when the vector
    // grows.
    probes.push_back (std::make_unique<ProbeRenderer> (*manager));
    auto& probe = *probes.back();
    probe.setBounds (bounds);

    if (addToEditor)
        editor.addAndMakeVisible (probe);

    // The manager doesn't know the probe yet: the caller sets its callbacks first, then calls
    // addRenderer.
    return probe;
}

bool RenderTestWindow::waitForFrames (int frames)
{
    if (! pumpMessagesUntil ([this] { return frameClock->renders > 0; }))
        return false;

    // Counted from now, not from the start: at 7 renders, waiting for 3 frames means reaching 10.
    const int target = frameClock->renders + frames;
    return pumpMessagesUntil ([this, target] { return frameClock->renders >= target; });
}

juce::Image RenderTestWindow::readFrame()
{
    return readManagerFrame (*manager);
}

void attachRenderingContext (juce::OpenGLContext& context, juce::OpenGLRenderer& renderer, juce::Component& target)
{
    // JUCE needs the version, pixel format and renderer before attachTo, which starts the context
    // with them.
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    juce::OpenGLPixelFormat format;
    format.stencilBufferBits = 8;
    context.setPixelFormat (format);
    context.setRenderer (&renderer);
    context.setContinuousRepainting (true);
    context.attachTo (target);
}

juce::Image readManagerFrame (juce::Render3DManager& manager)
{
    int width = 0, height = 0;
    std::vector<juce::uint8> rgba;

    // The final true blocks until the lambda is done, which keeps the captured locals alive and
    // filled before toImage reads them.
    manager.openGLContext.executeOnGLThread ([&] (juce::OpenGLContext& context) {
        // One more pass of the manager, read back before anything else touches the frame.
        manager.renderOpenGL();

        width = context.renderArea.getWidth();
        height = context.renderArea.getHeight();
        rgba = readBackBuffer (width, height);
    },
                                             true);

    return toImage (rgba, width, height);
}

//==============================================================================
SineFeeder::SineFeeder (juce::AudioProcessor& p, double frequencyHz, double amplitudeToUse, bool prepareOnThread)
    : processor (p), frequency (frequencyHz), amplitude (amplitudeToUse)
{
    thread = std::thread ([this, prepareOnThread] { run (prepareOnThread); });
}

SineFeeder::~SineFeeder() { stop(); }

void SineFeeder::stop()
{
    // Cleared before joining, or the loop would never end. A second call finds nothing to join, so
    // the destructor may follow an explicit stop.
    running = false;
    if (thread.joinable())
        thread.join();
}

void SineFeeder::run (bool prepareOnThread)
{
    if (prepareOnThread)
        processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Runs on across blocks, so the sine has no phase jump at block edges.
    long long position = 0;
    auto next = std::chrono::steady_clock::now();

    while (running)
    {
        for (int i = 0; i < blockSize; ++i, ++position)
        {
            const auto x = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) position / sampleRate));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        processor.processBlock (buffer, midi);
        // Deadlines advance by a fixed 11609 microseconds (512 samples at 44100 Hz, truncated), so
        // processing time doesn't add up as drift.
        next += std::chrono::microseconds ((long long) (blockSize * 1.0e6 / sampleRate));
        std::this_thread::sleep_until (next);
    }
}

std::vector<juce::uint8> readBackBuffer (int width, int height)
{
    using namespace juce::gl;

    // Negative sizes count as 0, giving an empty result before any GL call.
    std::vector<juce::uint8> rgba ((size_t) juce::jmax (0, width) * (size_t) juce::jmax (0, height) * 4);

    if (rgba.empty())
        return rgba;

    GLint previousReadFramebuffer = 0;
    glGetIntegerv (GL_READ_FRAMEBUFFER_BINDING, &previousReadFramebuffer);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, 0);
    // The read buffer setting belongs to the bound framebuffer, so this has to follow the bind to
    // 0.
    glReadBuffer (GL_BACK);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer (GL_READ_FRAMEBUFFER, (GLuint) previousReadFramebuffer);
    return rgba;
}

juce::Image toImage (const std::vector<juce::uint8>& rgba, int width, int height)
{
    // A failed or short read-back gives a null image, which callers can detect with isValid.
    if (width <= 0 || height <= 0 || rgba.size() < (size_t) width * (size_t) height * 4)
        return {};

    juce::Image image (juce::Image::RGB, width, height, true);

    // GL rows run bottom-up.
    for (int y = 0; y < height; ++y)
    {
        // At height 240, image row 0 comes from buffer row 239.
        const auto* row = rgba.data() + (size_t) (height - 1 - y) * (size_t) width * 4;

        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (row[x * 4], row[x * 4 + 1], row[x * 4 + 2]));
    }

    return image;
}

//==============================================================================
juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

bool coloursMatch (juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is not compared.
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

juce::Colour blendOver (juce::Colour background, juce::Colour c, int alpha)
{
    // Over 200, under 100, alpha 51: (10200 + 20400) / 255 = 120. The alpha of c itself is
    // ignored.
    const auto mix = [alpha] (int over, int under) {
        return (juce::uint8) juce::roundToInt ((over * alpha + under * (255 - alpha)) / 255.0);
    };

    return juce::Colour (mix (c.getRed(), background.getRed()),
                         mix (c.getGreen(), background.getGreen()),
                         mix (c.getBlue(), background.getBlue()));
}

} // namespace copperhaze::test
