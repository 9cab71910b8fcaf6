#include "cmn/render/Render3DManager.h"

#include "cmn/render/NanoVGGraphicsContext.h"

#include <cmath>

namespace juce
{

/** Keeps an item's placement in the editor up to date on the message thread, following moves of
    the component and of every ancestor, so that the render thread never walks the hierarchy.
*/
class Render3DManager::PlacementWatcher : public ComponentMovementWatcher
{
public:
    PlacementWatcher (Render3DManager& m, Item& i)
        : ComponentMovementWatcher (i.component), manager (m), item (i)
    {
    }

    void componentMovedOrResized (bool, bool) override { manager.updatePlacement (item); }
    void componentPeerChanged() override { manager.updatePlacement (item); }
    void componentVisibilityChanged() override {}

    using ComponentMovementWatcher::componentMovedOrResized;
    using ComponentMovementWatcher::componentVisibilityChanged;

private:
    Render3DManager& manager;
    Item& item;
};

//==============================================================================
Render3DManager::Render3DManager (Component& editorToUse)
    : editor (&editorToUse)
{
    OpenGLPixelFormat pixelFormat;
    pixelFormat.redBits = 8;
    pixelFormat.greenBits = 8;
    pixelFormat.blueBits = 8;
    pixelFormat.alphaBits = 8;
    pixelFormat.depthBufferBits = 16;
    pixelFormat.stencilBufferBits = 8;
    pixelFormat.accumulationBufferRedBits = 0;
    pixelFormat.accumulationBufferGreenBits = 0;
    pixelFormat.accumulationBufferBlueBits = 0;
    pixelFormat.accumulationBufferAlphaBits = 0;
    pixelFormat.multisamplingLevel = 0;

    openGLContext.setOpenGLVersionRequired (OpenGLContext::openGL3_2);
    openGLContext.setPixelFormat (pixelFormat);
    openGLContext.setMultisamplingEnabled (false);
    openGLContext.setRenderer (this);
    openGLContext.setContinuousRepainting (true);
    openGLContext.setComponentPaintingEnabled (true);
    openGLContext.attachTo (*editor);
}

Render3DManager::~Render3DManager()
{
    for (auto* item : items)
    {
        item->watcher.reset();

        if (item->component != nullptr)
            item->component->removeComponentListener (this);
    }

    closeContext();

    const ScopedLock itemsScope (itemsLock);
    items.clear();
}

void Render3DManager::closeContext()
{
    // JUCE takes the context off the render thread, then shuts it down here: the closing pass
    // releases every initialised renderer, and NanoVG is deleted.
    openGLContext.detach();
}

//==============================================================================
void Render3DManager::addRenderer (Component* component)
{
    auto* renderer = dynamic_cast<Renderer3D*> (component);

    if (renderer == nullptr || indexOf (component) >= 0)
        return;

    auto item = std::make_unique<Item>();
    item->renderer = renderer;
    item->component = component;
    item->shown = editor->isParentOf (component);
    updatePlacement (*item);
    item->watcher = std::make_unique<PlacementWatcher> (*this, *item);

    {
        const ScopedLock itemsScope (itemsLock);
        items.add (item.release());
    }

    component->addComponentListener (this);
}

void Render3DManager::removeRenderer (Component* component)
{
    auto* item = findItem (component);

    if (item == nullptr)
        return;

    bool initialised = false;

    {
        const ScopedLock passScope (passLock);
        item->shown = false;
        initialised = item->initialised;
    }

    component->removeComponentListener (this);
    item->watcher.reset();

    // A renderer removed while the context runs must be released on the OpenGL thread, where
    // its resources live; wait for that pass instead of guessing how long it takes (the render
    // thread runs handed-over work before any frame waits for the message thread). A pass that
    // had already put it on its lists when `shown` was cleared has set `initialised` by now (it
    // held passLock). A job the context can no longer run (a host destroyed the editor's window
    // first) is dropped when the context closes: the wait is bounded, and the renderer's GL
    // resources then go with the context. The item is dropped below, under renderLock, so a
    // late pass never reaches the renderer. A closing editor has closed the context first, so
    // nothing waits here then.
    if (initialised && contextActive && openGLContext.isAttached())
    {
        auto released = std::make_shared<WaitableEvent>();
        openGLContext.executeOnGLThread ([this, released] (OpenGLContext&) {
            updateRenderers (false, false);
            released->signal();
        },
                                         false);
        released->wait (releaseWaitLimitMs);
    }

    dropItem (component);
}

int Render3DManager::indexOf (Component* component) const
{
    if (component == nullptr)
        return -1;

    const ScopedLock itemsScope (itemsLock);

    for (int i = 0; i < items.size(); ++i)
        if (items.getUnchecked (i)->component == component)
            return i;

    return -1;
}

void Render3DManager::requestFrame()
{
    openGLContext.triggerRepaint();
}

//==============================================================================
void Render3DManager::updateRenderers (bool releaseAll, bool draw)
{
    const ScopedLock renderScope (renderLock);

    initList.clearQuick();
    drawList.clearQuick();

    {
        const ScopedLock itemsScope (itemsLock);
        const ScopedLock passScope (passLock);

        for (auto* item : items)
        {
            if (item->component == nullptr)
                continue;

            const bool target = ! releaseAll && item->shown;

            if (item->initialised)
            {
                if (target)
                    drawList.add ({ item->renderer, item->area, item->transform });
                else
                    item->renderer->release3D();
            }
            else if (target)
            {
                initList.add (item->renderer);
            }

            item->initialised = target;
        }
    }

    for (auto* renderer : initList)
        renderer->init3D();

    // Without NanoVG there is nothing to place the renderers with: the frame stays cleared.
    auto* g = openGLContext.nanoVGContext;

    if (! draw || g == nullptr || g->nvg == nullptr)
        return;

    for (const auto& entry : drawList)
        drawEntry (entry);
}

void Render3DManager::drawEntry (const DrawEntry& entry)
{
    auto& g = *openGLContext.nanoVGContext;
    const auto scale = (float) lastRenderScale;
    const auto r = entry.area * scale;

    // Cover every pixel the component touches.
    const auto left = (int) std::floor (r.getX());
    const auto top = (int) std::floor (r.getY());
    const auto right = (int) std::ceil (r.getRight());
    const auto bottom = (int) std::ceil (r.getBottom());

    g.saveState();
    g.clipToRectangle ({ left, top, right - left, bottom - top });
    g.addTransform (entry.transform.translated ((float) left, (float) top));
    g.addTransform (AffineTransform::scale (scale));
    entry.renderer->render3D();
    g.restoreState();
}

//==============================================================================
void Render3DManager::componentVisibilityChanged (Component& component)
{
    updateShownAndPlacement (component);
}

void Render3DManager::componentParentHierarchyChanged (Component& component)
{
    updateShownAndPlacement (component);
}

void Render3DManager::componentBeingDeleted (Component& component)
{
    // The component's Renderer3D side is already destroyed, so it is not released: it is only
    // dropped, once no pass uses it any more.
    if (auto* item = findItem (&component))
    {
        {
            const ScopedLock passScope (passLock);
            item->shown = false;
        }

        component.removeComponentListener (this);
        item->watcher.reset();
        dropItem (&component);
    }
}

//==============================================================================
void Render3DManager::newOpenGLContextCreated()
{
    contextActive = true;
    updateRenderers (false, false);
}

void Render3DManager::renderOpenGL()
{
    ++renderedFrames;
    lastRenderScale = openGLContext.getRenderingScale();
    lastRenderArea = openGLContext.renderArea;
    lastValidArea = openGLContext.validArea;

    if (openGLContext.isAttached())
    {
        using namespace gl;

        glViewport (lastRenderArea.getX(), lastRenderArea.getY(), lastRenderArea.getWidth(), lastRenderArea.getHeight());
        glDisable (GL_SCISSOR_TEST);
        glColorMask (GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask (GL_TRUE);
        glStencilMask (0xff);
        glClearColor (backgroundColour.getFloatRed(), backgroundColour.getFloatGreen(),
                      backgroundColour.getFloatBlue(), backgroundColour.getFloatAlpha());
        glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    auto* g = openGLContext.nanoVGContext;

    if (g != nullptr)
        g->beginFrame (lastRenderArea.getWidth(), lastRenderArea.getHeight());

    updateRenderers (false, true);

    if (g != nullptr)
        g->endFrame();
}

void Render3DManager::openGLContextClosing()
{
    updateRenderers (true, false);
    contextActive = false;
}

//==============================================================================
Render3DManager::Item* Render3DManager::findItem (Component* component) const
{
    const ScopedLock itemsScope (itemsLock);
    const auto index = indexOf (component);
    return index >= 0 ? items.getUnchecked (index) : nullptr;
}

void Render3DManager::updateShownAndPlacement (Component& component)
{
    if (auto* item = findItem (&component))
    {
        const ScopedLock passScope (passLock);
        item->shown = editor->isParentOf (&component) && component.isVisible();
        updatePlacement (*item);
    }
}

void Render3DManager::updatePlacement (Item& item)
{
    auto* component = item.component;
    auto* parent = component != nullptr ? component->getParentComponent() : nullptr;

    if (parent == nullptr || ! editor->isParentOf (component))
        return;

    // The bounds in the parent, through the positions and transforms of every ancestor.
    const auto area = editor->getLocalArea (parent, component->getBounds().toFloat());

    const ScopedLock passScope (passLock);
    item.area = area;
    item.transform = component->getTransform();
}

void Render3DManager::dropItem (Component* component)
{
    const ScopedLock renderScope (renderLock);
    const ScopedLock itemsScope (itemsLock);

    for (int i = 0; i < items.size(); ++i)
    {
        if (items.getUnchecked (i)->component == component)
        {
            items.getUnchecked (i)->component = nullptr;
            items.remove (i);
            return;
        }
    }
}

} // namespace juce
