#pragma once

#include "cmn/render/NanoVGGL.h"
#include "cmn/render/NanoVGGraphicsContext.h"
#include "cmn/render/NanoVGImage.h"
#include "cmn/render/Render3DManager.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/Screenshot.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace copperhaze::test
{

//==============================================================================
/** A renderer component that counts its calls and hands them to optional callbacks. The
    callbacks run on the OpenGL thread; set them before the component is registered.
*/
class ProbeRenderer : public juce::Component,
                      public juce::Renderer3D
{
public:
    explicit ProbeRenderer (juce::Render3DManager& managerToUse, bool leaveManagerOnDestruction = true);
    ~ProbeRenderer() override;

    void init3D() override;
    void render3D() override;
    void release3D() override;

    /** The manager's NanoVG graphics context; only valid in the callbacks. */
    juce::NanoVGGraphicsContext* getGraphics() const;

    std::function<void (ProbeRenderer&)> onInit, onRender, onRelease;

    std::atomic<int> inits { 0 }, renders { 0 }, releases { 0 };
    std::atomic<bool> calledOnMessageThread { false };

    juce::Render3DManager& manager;

private:
    void noteThread();

    const bool leaveManager;
};

//==============================================================================
/** A window on the (virtual) display whose editor component carries a Render3DManager. The
    editor paints nothing, so what the OpenGL pass draws is what the window shows.
*/
class RenderTestWindow
{
public:
    explicit RenderTestWindow (int width = 320, int height = 240);
    ~RenderTestWindow();

    /** Registers a probe as a child of the editor (or, with addToEditor false, of nothing). */
    ProbeRenderer& addProbe (juce::Rectangle<int> bounds, bool addToEditor = true);

    /** Waits until the context runs and at least a few more frames were drawn. */
    bool waitForFrames (int frames = 3);

    /** Runs one more pass of the manager on the OpenGL thread and reads what it drew back from
        the framebuffer with glReadPixels (top row first).
    */
    juce::Image readFrame();

    juce::Component host, editor;
    std::unique_ptr<juce::Render3DManager> manager;
    std::unique_ptr<ProbeRenderer> frameClock; // counts frames, draws nothing
    std::vector<std::unique_ptr<ProbeRenderer>> probes;
};

/** Attaches a context of a test's own to a component as a NanoVG renderer needs it (OpenGL 3.2,
    a stencil buffer), repainting continuously. */
void attachRenderingContext (juce::OpenGLContext&, juce::OpenGLRenderer&, juce::Component&);

/** Runs one more pass of a manager on its OpenGL thread and reads what it drew back from the
    framebuffer (top row first). */
juce::Image readManagerFrame (juce::Render3DManager&);

//==============================================================================
/** Feeds a stereo sine (at amplitude 0, silence) through a processor's processBlock in real
    time on its own thread, as a host's audio thread would: faster, the analysers' FIFOs would
    overflow and drop blocks, and the gaps would smear the spectrum. The processor is prepared
    on that thread first when asked to be. */
class SineFeeder
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;

    SineFeeder (juce::AudioProcessor&, double frequencyHz, double amplitude, bool prepareOnThread = false);
    ~SineFeeder();

    void stop();

private:
    void run (bool prepareOnThread);

    juce::AudioProcessor& processor;
    const double frequency, amplitude;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** glReadPixels of the current GL context's back buffer, RGBA rows bottom-up. OpenGL thread. */
std::vector<juce::uint8> readBackBuffer (int width, int height);

/** A read-back turned into an image, top row first. */
juce::Image toImage (const std::vector<juce::uint8>& rgba, int width, int height);

/** Colour of one pixel of a read-back frame. */
juce::Colour pixelAt (const juce::Image&, int x, int y);

/** Whether two colours differ by at most the tolerance in every channel. */
bool coloursMatch (juce::Colour a, juce::Colour b, int tolerance = 2);

/** The expected result of drawing colour c with alpha a (0..255) over an opaque background. */
juce::Colour blendOver (juce::Colour background, juce::Colour c, int alpha);

} // namespace copperhaze::test
