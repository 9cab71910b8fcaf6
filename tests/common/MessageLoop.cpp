#include "tests/common/MessageLoop.h"

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own step of its message loop; not in its headers, but it is what the loop calls
// (the dispatch loop itself is compiled in only where modal loops are permitted).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace copperhaze::test
{

bool runPendingMessages()
{
    for (int i = 0; i < 10000; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            return true;

    return false;
}

void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int guardMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) guardMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

bool eventually (const std::function<bool()>& condition, int limitMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMilliseconds;

    for (;;)
    {
        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessagesFor (5);
    }
}

} // namespace copperhaze::test
