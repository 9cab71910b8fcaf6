/*
 * Opens a separate X connection on a background thread, draws once into an 8 by 8 off-screen
 * buffer, and keeps that connection until destruction. The thread writes display and the
 * destructor reads it after joining, so the field needs no lock. Callers of share hold the
 * instance jointly, and the last one to let go closes the connection.
 */
#include "cmn/render/OpenGLDriverWarmUp.h"

#include <juce_core/juce_core.h>

#include <mutex>

#if JUCE_LINUX
#include <GL/glx.h>
#include <X11/Xlib.h>
#endif

namespace cmn
{

OpenGLDriverWarmUp::OpenGLDriverWarmUp()
{
#if JUCE_LINUX
    thread = std::thread ([this] { warmUp(); });
#endif
}

OpenGLDriverWarmUp::~OpenGLDriverWarmUp()
{
    if (thread.joinable())
        thread.join();

#if JUCE_LINUX
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
#endif
}

std::shared_ptr<OpenGLDriverWarmUp> OpenGLDriverWarmUp::share()
{
    static std::mutex lock;
    // Weak, so this static does not keep the connection open; a call after the last owner has gone
    // starts a new warm-up.
    static std::weak_ptr<OpenGLDriverWarmUp> shared;

    const std::scoped_lock sl (lock);
    auto warmUp = shared.lock();

    if (warmUp == nullptr)
    {
        warmUp = std::make_shared<OpenGLDriverWarmUp>();
        shared = warmUp;
    }

    return warmUp;
}

void OpenGLDriverWarmUp::warmUp()
{
#if JUCE_LINUX
    // A connection of its own: JUCE's is the message thread's to use.
    auto* connection = XOpenDisplay (nullptr);

    if (connection == nullptr)
        return;

    // Stored before the early return below, so the destructor closes the connection even when no
    // configuration matches.
    display = connection;

    int count = 0;
    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RED_SIZE, 8, None };
    auto* configs = glXChooseFBConfig (connection, DefaultScreen (connection), attributes, &count);

    if (configs == nullptr)
        return;

    // A context made current and used once starts the renderer as well as the driver.
    if (count > 0)
    {
        const int size[] = { GLX_PBUFFER_WIDTH, 8, GLX_PBUFFER_HEIGHT, 8, None };
        const auto buffer = glXCreatePbuffer (connection, configs[0], size);
        auto context = glXCreateNewContext (connection, configs[0], GLX_RGBA_TYPE, nullptr, True);

        if (buffer != 0 && context != nullptr && glXMakeContextCurrent (connection, buffer, buffer, context))
        {
            glClear (GL_COLOR_BUFFER_BIT);
            // Blocks until the clear has been carried out, not merely queued.
            glFinish();
            // Unbinds the context first, since GLX puts off destroying one that is still current.
            glXMakeContextCurrent (connection, None, None, nullptr);
        }

        if (context != nullptr)
            glXDestroyContext (connection, context);

        if (buffer != 0)
            glXDestroyPbuffer (connection, buffer);
    }

    XFree (configs);
    XSync (connection, False);
#endif
}

} // namespace cmn
