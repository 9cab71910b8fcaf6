#pragma once

// The message loop, run on demand by the tests (the thread that starts JUCE is its message
// thread; nothing runs the loop unless a test does).

#include <functional>

namespace copperhaze::test
{

/** Delivers every message already waiting, including those they post in turn, as the host's
    event loop would between two calls; false when they still keep coming after 10000 (a
    message that posts itself again for ever). */
bool runPendingMessages();

/** Runs the message loop for a while. */
void pumpMessagesFor (int milliseconds);

/** Runs the message loop until the condition holds, checking it after every message; false when
    it still does not hold after the guard time, which only keeps a broken build from hanging. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int guardMilliseconds = 20000);

/** Checks the condition, then runs the loop for 5 ms at a time until it holds; false when it
    still does not after the limit. For conditions that do work of their own, such as
    processing a block. */
bool eventually (const std::function<bool()>& condition, int limitMilliseconds = 20000);

} // namespace copperhaze::test
