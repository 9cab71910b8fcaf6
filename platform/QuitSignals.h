#pragma once

#include <functional>

namespace platform
{

/** Routes the requests to end the program that arrive as signals (Ctrl+C in a terminal, the
    system's SIGTERM at logout or shutdown) to onQuitRequested, run on the message thread, so
    that the program saves its state and quits as through its own Quit. Call it once the message
    thread runs its loop; it replaces the handlers JUCE installs (which quit without saving, or
    none at all). Where the system asks through the message loop instead (Windows), nothing is
    installed: JUCE delivers those requests already. */
void routeQuitSignalsToMessageThread (std::function<void()> onQuitRequested);

} // namespace platform
