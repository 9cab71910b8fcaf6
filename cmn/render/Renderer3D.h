#pragma once

namespace juce
{

/** A component that draws in the OpenGL pass of a Render3DManager, beneath what components
    paint. All three calls come on the OpenGL render thread with the GL context current.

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
