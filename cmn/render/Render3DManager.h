#pragma once

#include "cmn/render/Renderer3D.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>

namespace juce
{

/** Gives one editor an OpenGL context and draws the editor's Renderer3D components in every
    OpenGL frame, beneath what the components paint.

    Each frame clears the framebuffer, begins a NanoVG frame, calls init3D of every newly shown
    component, render3D of every shown one (clipped and transformed to the component) and
    release3D of every component that was hidden, removed, or whose context closes.
*/
class Render3DManager : public ComponentListener,
                        public OpenGLRenderer
{
public:
    /** Sets up an OpenGL 3.2 core context with an 8-bit stencil and attaches it to the editor. */
    explicit Render3DManager (Component& editor);
    ~Render3DManager() override;

    /** Registers a component that is a Renderer3D; anything else, or a second registration,
        changes nothing. Message thread.
    */
    void addRenderer (Component*);

    /** Unregisters a component. When its renderer was initialised while the context still
        runs, this returns only after the OpenGL thread has called its release3D. Message thread;
        call it from the component's own destructor at the latest.
    */
    void removeRenderer (Component*);

    /** Takes the OpenGL context off the editor for good: every initialised renderer is released
        here, on the message thread with the context current, and nothing is drawn any more. The
        render thread is JUCE's, shared by every editor in the process and busy with their frames,
        so a closing editor calls this before its renderers go: their removals then wait for no
        other thread. Message thread.
    */
    void closeContext();

    /** The component's position among the registered ones, -1 when absent or null. */
    int indexOf (Component*) const;

    /** Asks for an OpenGL frame, for a renderer whose drawing changed without a repaint of its
        component. Requests before the next frame collapse into it. Any thread.
    */
    void requestFrame();

    /** How many frames have been rendered since the context was attached. */
    int getRenderedFrameCount() const noexcept { return renderedFrames.load(); }

    /** The pass: initialises newly shown renderers, releases hidden, removed or (releaseAll)
        all ones, and with draw set draws the shown ones. OpenGL thread, except the release of
        all when JUCE shuts the context down from the message thread (hiding or re-parenting
        the editor's window), with the GL context current there.
    */
    void updateRenderers (bool releaseAll, bool draw);

    //==============================================================================
    void componentVisibilityChanged (Component&) override;
    void componentParentHierarchyChanged (Component&) override;
    void componentBeingDeleted (Component&) override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    //==============================================================================
    /** Renderers reach the NanoVG graphics context as openGLContext.nanoVGContext. */
    OpenGLContext openGLContext;

private:
    class PlacementWatcher;

    struct Item
    {
        Renderer3D* renderer = nullptr;
        Component* component = nullptr;
        bool initialised = false;  // init3D has run and release3D has not
        bool shown = false;        // the component should be drawn
        Rectangle<float> area;     // the component's bounds in the editor's coordinates
        AffineTransform transform; // the component's own transform
        std::unique_ptr<PlacementWatcher> watcher;
    };

    struct DrawEntry
    {
        Renderer3D* renderer;
        Rectangle<float> area;
        AffineTransform transform;
    };

    Item* findItem (Component*) const;
    void updateShownAndPlacement (Component&);
    void updatePlacement (Item&);
    void dropItem (Component*);
    void drawEntry (const DrawEntry&);

    /** How long removeRenderer waits for the OpenGL thread to release a renderer. */
    static constexpr int releaseWaitLimitMs = 2000;

    std::atomic<bool> contextActive { false };
    std::atomic<int> renderedFrames { 0 };
    double lastRenderScale = 1.0;
    Rectangle<int> lastRenderArea;
    RectangleList<int> lastValidArea;
    Component* editor;

    // Lock order: renderLock, then itemsLock, then passLock.
    CriticalSection passLock;   // the scan of states and the shown flags and placements
    CriticalSection itemsLock;  // the item array
    CriticalSection renderLock; // held through a whole pass, so that no item leaves mid-pass
    OwnedArray<Item> items;

    // The pass's lists, reused from frame to frame (OpenGL thread, under renderLock).
    Array<Renderer3D*> initList;
    Array<DrawEntry> drawList;

public:
    /** The framebuffer clear colour. */
    Colour backgroundColour { 0xff555555 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Render3DManager)
};

} // namespace juce
