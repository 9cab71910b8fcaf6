// The asynchronous updater: one handler call per batch of triggers on the message thread, and a
// detach that any thread may call, which waits for a running handler and nothing else.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cmn/core/FlaggedAsyncUpdater.h"
#include "tests/common/MessageLoop.h"

using namespace copperhaze::test;

namespace
{
/** Runs the message loop until the condition holds or two seconds have passed. */
template <typename Condition>
bool runMessagesUntil (Condition condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 2000;

    while (! condition() && juce::Time::getMillisecondCounter() < end)
    {
        runPendingMessages();
        juce::Thread::sleep (1);
    }

    return condition();
}

struct CountingUpdater : FlaggedAsyncUpdater
{
    ~CountingUpdater() override { detachAsyncUpdates(); }
    void handleAsyncUpdate() override
    {
        ++calls;

        if (onUpdate)
            onUpdate();
    }

    std::atomic<int> calls { 0 };
    std::function<void()> onUpdate;
};
}

TEST (FlaggedAsyncUpdater, TriggersFromAnyThreadRunTheHandlerOnceOnTheMessageThread)
{
    CountingUpdater updater;
    std::thread::id handlerThread;
    updater.onUpdate = [&] { handlerThread = std::this_thread::get_id(); };

    std::thread other ([&] { for (int i = 0; i < 100; ++i) updater.triggerAsyncUpdate(); });
    other.join();
    updater.triggerAsyncUpdate();
    EXPECT_TRUE (updater.isUpdatePending());
    EXPECT_EQ (updater.calls, 0);

    runPendingMessages();
    EXPECT_EQ (updater.calls, 1);
    EXPECT_EQ (handlerThread, std::this_thread::get_id());
    EXPECT_FALSE (updater.isUpdatePending());

    // A trigger from inside the handler asks for one more run.
    updater.onUpdate = [&] { if (updater.calls == 2) updater.triggerAsyncUpdate(); };
    updater.triggerAsyncUpdate();
    runPendingMessages();
    EXPECT_EQ (updater.calls, 3);
}

TEST (FlaggedAsyncUpdater, CancelAndHandleNowBehaveAsJuceAsyncUpdater)
{
    CountingUpdater updater;

    updater.triggerAsyncUpdate();
    updater.cancelPendingUpdate();
    EXPECT_FALSE (updater.isUpdatePending());
    runPendingMessages();
    EXPECT_EQ (updater.calls, 0);

    updater.triggerAsyncUpdate();
    updater.handleUpdateNowIfNeeded();
    EXPECT_EQ (updater.calls, 1);
    updater.handleUpdateNowIfNeeded();
    runPendingMessages();
    EXPECT_EQ (updater.calls, 1);

    // After a cancel, a new trigger posts again.
    updater.triggerAsyncUpdate();
    runPendingMessages();
    EXPECT_EQ (updater.calls, 2);
}

TEST (FlaggedAsyncUpdater, DetachWaitsForARunningHandlerAndStopsLaterOnes)
{
    auto updater = std::make_unique<CountingUpdater>();
    juce::WaitableEvent entered;
    std::atomic<bool> handlerDone { false }, doneWhenDetached { false };

    updater->onUpdate = [&] {
        entered.signal();
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
        handlerDone = true;
    };

    std::thread host ([&] {
        entered.wait (5000);
        updater->detachAsyncUpdates();
        doneWhenDetached = handlerDone.load();
        updater->triggerAsyncUpdate();
    });

    updater->triggerAsyncUpdate();
    runPendingMessages(); // runs the handler, during which the host thread detaches
    host.join();

    EXPECT_TRUE (doneWhenDetached) << "detach returned while the handler was still running";

    // The trigger after the detach reaches nobody, even with the updater gone by then.
    updater.reset();
    runPendingMessages();
    SUCCEED();
}

TEST (FlaggedAsyncUpdater, DetachOnAnotherThreadNeverWaitsForTheMessageThreadsOtherWork)
{
    CountingUpdater updater;
    updater.triggerAsyncUpdate();

    // The message thread is busy (here: waiting for the host thread) and runs no messages.
    juce::WaitableEvent detached { true }; // stays signalled
    std::thread host ([&] { updater.detachAsyncUpdates(); detached.signal(); });
    const bool finished = detached.wait (5000);

    while (! detached.wait (10))
        runPendingMessages();

    host.join();
    EXPECT_TRUE (finished);

    runPendingMessages();
    EXPECT_EQ (updater.calls, 0);
}

//==============================================================================
TEST (FlaggedAsyncUpdater, AnUpdateMarkedDueRunsAtTheNextPollOrTrigger)
{
    CountingUpdater updater;

    // Marked from a thread that must not post: nothing is posted, so nothing runs by itself.
    std::thread audio ([&] { updater.markUpdateDue(); });
    audio.join();
    EXPECT_TRUE (updater.isUpdatePending());
    runPendingMessages();
    EXPECT_EQ (updater.calls, 0);

    // A trigger still posts although the update was already due.
    updater.triggerAsyncUpdate();
    runPendingMessages();
    EXPECT_EQ (updater.calls, 1);

    updater.startPolling (5);
    std::thread again ([&] { updater.markUpdateDue(); });
    again.join();
    EXPECT_TRUE (runMessagesUntil ([&] { return updater.calls == 2; }));

    // Polls with nothing due run nothing.
    juce::Thread::sleep (30);
    runPendingMessages();
    EXPECT_EQ (updater.calls, 2);
}

TEST (FlaggedAsyncUpdater, AnIdlePollRestsWhenAllowedAndIsQuickAgainOnceAnUpdateComes)
{
    struct RestingUpdater : CountingUpdater
    {
        bool mayPollRest() override
        {
            ++polls;
            return restAllowed;
        }

        std::atomic<int> polls { 0 };
        bool restAllowed = true;
    };

    RestingUpdater updater;
    updater.startPolling (5, 160);

    // Idle for a second: the poll slows down to 160 ms (5, 10, 20, ... 160), so a dozen polls
    // at most, however the machine's load delays them.
    const auto pollsIn = [&] (int ms) {
        const auto before = updater.polls.load();
        pumpMessagesFor (ms);
        return updater.polls.load() - before;
    };

    EXPECT_LE (pollsIn (1000), 14);

    // At rest, an update marked due still runs, and the poll is quick again after it: within
    // the next 160 ms it polls more often than a resting poll could.
    std::thread audio ([&] { updater.markUpdateDue(); });
    audio.join();
    EXPECT_TRUE (runMessagesUntil ([&] { return updater.calls == 1; }));
    const auto pollsAfterUpdate = pollsIn (160);
    EXPECT_GE (pollsAfterUpdate, 2);

    // Not allowed to rest (an editor is open), it polls at its own pace: far more often.
    updater.restAllowed = false;
    pollsIn (400);
    EXPECT_GT (pollsIn (500), 14);
}

TEST (FlaggedAsyncUpdater, APolledUpdateNeverRunsOnceAnotherThreadHasDetached)
{
    /** Notes a handler run after its destruction began; its destructor keeps the object whole
        for a moment after detaching, so such a run would still find readable memory. */
    struct SlowUpdater : FlaggedAsyncUpdater
    {
        explicit SlowUpdater (std::atomic<int>& lateToUse) : late (lateToUse) {}

        ~SlowUpdater() override
        {
            detachAsyncUpdates();
            destroying = true;
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }

        void handleAsyncUpdate() override
        {
            if (destroying)
                ++late;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
            if (destroying)
                ++late;
        }

        std::atomic<int>& late;
        std::atomic<bool> destroying { false };
    };

    std::atomic<int> late { 0 };

    for (int iteration = 0; iteration < 60; ++iteration)
    {
        auto* updater = new SlowUpdater (late);
        updater->startPolling (1);
        std::atomic<bool> destroyed { false };

        std::thread audio ([&] {
            for (int block = 0; block < 20; ++block)
            {
                updater->markUpdateDue();
                std::this_thread::sleep_for (std::chrono::microseconds (150));
            }

            delete updater;
            destroyed = true;
        });

        while (! destroyed)
            runPendingMessages();

        audio.join();

        // The timer's last callbacks and the released poll find nobody.
        juce::Thread::sleep (3);
        runPendingMessages();
    }

    EXPECT_EQ (late, 0);
}
