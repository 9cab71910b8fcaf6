#pragma once

namespace juce
{

/** A component that draws in the OpenGL pass of a Render3DManager, beneath what components
    paint. Every call comes with the component's GL context current, and never two at once.
    init3D and render3D come on the OpenGL render thread. release3D does too while the editor
    is open, but when the editor closes, its window is hidden or the editor moves to another
    window, JUCE shuts the GL context down from the message thread (with the GL context made
    current there), and release3D then comes on the message thread: it may use GL and NanoVG
    as usual, but must not wait for the message thread.

    A component that implements this must call Render3DManager::removeRenderer in its own
    destructor: once its destructor has run, the manager can no longer release it.
*/
class Renderer3D
{
public:
    virtual ~Renderer3D() = default;

    /** Creates the component's OpenGL or NanoVG resources. */
    virtual void init3D() = 0;

    /** Draws the component in its own coordinates, (0, 0) at its top-left, clipped to it. */
    virtual void render3D() = 0;

    /** Frees what init3D made. */
    virtual void release3D() = 0;
};

} // namespace juce
