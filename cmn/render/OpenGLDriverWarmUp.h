#pragma once

#include <memory>
#include <thread>

namespace cmn
{

/** Starts the system's OpenGL driver once per process on a thread of its own, from the moment
    the plug-in loads, so that the editor's first opening does not wait for it.

    With Mesa's software renderer, the first OpenGL context of an X connection loads and starts
    the driver (about a tenth of a second); it is unloaded with the last connection that used
    it. The warm-up makes a small context on an X connection of its own and keeps that
    connection open while it lives, so the editor's connection finds the driver started. Where
    there is no X display, or on systems whose drivers need no warming (Windows), it does
    nothing. */
class OpenGLDriverWarmUp
{
public:
    /** Starts the warm-up and returns at once. */
    OpenGLDriverWarmUp();

    /** Waits for a warm-up that is under way, then closes its connection. */
    ~OpenGLDriverWarmUp();

    /** The live warm-up of the process, started if none lives: every instance shares it. */
    static std::shared_ptr<OpenGLDriverWarmUp> share();

private:
    void warmUp();

    void* display = nullptr;
    std::thread thread;

    OpenGLDriverWarmUp (const OpenGLDriverWarmUp&) = delete;
    OpenGLDriverWarmUp& operator= (const OpenGLDriverWarmUp&) = delete;
};

} // namespace cmn
