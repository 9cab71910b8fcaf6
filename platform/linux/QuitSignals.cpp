#include "platform/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{
namespace
{
    // The self-pipe: a signal handler may only do async-signal-safe work, so it writes one byte,
    // and the message loop reads it and does the rest.
    int signalPipe[2] = { -1, -1 };

    extern "C" void writeQuitRequest (int)
    {
        const auto savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (signalPipe[1], &byte, 1);
        errno = savedErrno;
    }
} // namespace

void routeQuitSignalsToMessageThread (std::function<void()> onQuitRequested)
{
    if (signalPipe[0] < 0)
    {
        if (::pipe2 (signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
    }

    juce::LinuxEventLoop::registerFdCallback (signalPipe[0], [callback = std::move (onQuitRequested)] (int fd) {
        char bytes[16];
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }
        callback();
    });

    struct sigaction action = {};
    action.sa_handler = writeQuitRequest;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGINT, &action, nullptr);
    ::sigaction (SIGTERM, &action, nullptr);
}

} // namespace platform
