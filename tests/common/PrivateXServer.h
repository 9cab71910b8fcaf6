#pragma once

#include <string>
#include <sys/types.h>

namespace copperhaze::test
{

/** An Xvfb display of this test process's own, so that the pointer and keyboard input that
    the editor tests inject, and the windows they open, meet no window of another test running
    at the same time on the shared display. Start it before anything connects to X: the host's
    JUCE and each plug-in's JUCE open their connections lazily, from DISPLAY. */
class PrivateXServer
{
public:
    PrivateXServer() = default;
    ~PrivateXServer();

    /** Starts Xvfb on a free display number (the server picks it), with GLX for Mesa's software
        OpenGL, and points DISPLAY at it. False, with the reason, when the server cannot start. */
    bool start (int width, int height, std::string& error);

    /** Ends the server started here. */
    void stop();

    const std::string& getDisplayName() const noexcept { return displayName; }

private:
    pid_t serverPid = -1;
    void* atomKeeper = nullptr; // a display connection
    std::string displayName;
};

} // namespace copperhaze::test
