#include "tests/common/PrivateXServer.h"

#ifndef _WIN32

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace copperhaze::test
{

PrivateXServer::~PrivateXServer()
{
    stop();
}

bool PrivateXServer::start (int width, int height, std::string& error)
{
    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
    {
        error = "pipe: " + std::string (std::strerror (errno));
        return false;
    }

    const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
    const auto fd = std::to_string (pipeEnds[1]);
    serverPid = fork();

    if (serverPid == 0)
    {
        close (pipeEnds[0]);
        // The server ends with the test process, even one that crashes, and holds none of its
        // output: a test runner waits for every holder of the output to finish.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        const int nothing = open ("/dev/null", O_RDWR);
        dup2 (nothing, STDIN_FILENO);
        dup2 (nothing, STDOUT_FILENO);
        dup2 (nothing, STDERR_FILENO);

        // -displayfd lets the server take the first free number and tell it, which avoids the
        // race of picking one from the lock files while other servers start.
        execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                "-nolisten", "tcp", "-noreset", "+extension", "GLX", (char*) nullptr);
        _exit (127);
    }

    close (pipeEnds[1]);

    if (serverPid < 0)
    {
        close (pipeEnds[0]);
        error = "fork: " + std::string (std::strerror (errno));
        return false;
    }

    std::string number;
    pollfd waitFor { pipeEnds[0], POLLIN, 0 };

    // The server writes the number once it accepts connections.
    while (poll (&waitFor, 1, 20000) > 0)
    {
        char c = 0;

        if (read (pipeEnds[0], &c, 1) != 1 || c == '\n')
            break;

        number += c;
    }

    close (pipeEnds[0]);

    if (number.empty())
    {
        error = "Xvfb did not report a display";
        stop();
        return false;
    }

    displayName = ":" + number;
    setenv ("DISPLAY", displayName.c_str(), 1);

    // A window manager would have created these atoms long before; JUCE only looks them up.
    // The connection stays open for the server's life.
    atomKeeper = XOpenDisplay (displayName.c_str());

    if (atomKeeper != nullptr)
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE" })
            XInternAtom (static_cast<::Display*> (atomKeeper), name, False);

    return true;
}

void PrivateXServer::stop()
{
    if (atomKeeper != nullptr)
        XCloseDisplay (static_cast<::Display*> (atomKeeper));

    atomKeeper = nullptr;

    if (serverPid <= 0)
        return;

    // Xvfb has been seen to sleep on through a SIGTERM that came while it was busy: after a
    // grace period it is killed, so that a test program never waits for its server for ever.
    kill (serverPid, SIGTERM);
    int status = 0;

    for (int waitedMs = 0; waitpid (serverPid, &status, WNOHANG) == 0; waitedMs += 10)
    {
        if (waitedMs == 5000)
            kill (serverPid, SIGKILL);

        usleep (10000);
    }

    serverPid = -1;
}

} // namespace copperhaze::test

#endif
