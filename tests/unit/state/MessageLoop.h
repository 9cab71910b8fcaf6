#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
    // JUCE's own step of its message loop; not in its headers, but it is what the loop calls.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace copperhaze::test
{

/** Delivers every message waiting for the message thread (asynchronous updates, action
    messages), as the host's event loop would between two calls. */
inline void runPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}

} // namespace copperhaze::test
