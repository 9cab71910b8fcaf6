#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <map>

/** An asynchronous updater that also owns a set of named flags, so that a class deriving from it
    can mark what needs doing before it triggers the update; the handler runs once on the message
    thread however many flags were set.

    It offers juce::AsyncUpdater's operations, and one more: detachAsyncUpdates, which any thread
    may call. juce::AsyncUpdater's cancel only stops an update that has not started, so an object
    destroyed off the message thread could still be inside its handler; JUCE's remedy, the
    message-manager lock, deadlocks a host whose message thread is waiting for the destroying
    thread. Here the posted message is a small shared object holding a pointer to its target.
    A delivery holds the message's own lock while the handler runs, and detaching clears the
    pointer under that lock: it waits for an update that is already running, never for anything
    else on the message thread.

    A thread that must not post (posting may allocate) marks the update due instead, and a poll
    on the message thread runs it; the poll belongs to the shared object too, under the same
    guard. */
class FlaggedAsyncUpdater
{
public:
    FlaggedAsyncUpdater();
    virtual ~FlaggedAsyncUpdater();

    /** Runs on the message thread, once per trigger or per batch of triggers. */
    virtual void handleAsyncUpdate() {}

    /** Any thread: makes sure handleAsyncUpdate runs soon on the message thread. */
    void triggerAsyncUpdate();

    /** Any thread, without posting or allocating: the update is due; it runs at the next poll
        (see startPolling) or the next trigger. */
    void markUpdateDue() noexcept;

    /** Message thread: from now on an update marked due runs within intervalMs. With a longer
        restingIntervalMs, a poll that keeps finding nothing due (and whose mayPollRest says so)
        slows down step by step to that interval, and is back at intervalMs from the first
        update it finds. */
    void startPolling (int intervalMs, int restingIntervalMs = 0);

    /** Any thread: a pending update that has not started will not run. */
    void cancelPendingUpdate() noexcept;

    /** Message thread: runs a pending update now instead of later. */
    void handleUpdateNowIfNeeded();

    bool isUpdatePending() const noexcept;

    /** Any thread: no update runs once this returns. It waits for an update that is running on
        the message thread at this moment. A class whose handler reaches derived parts calls it
        first in its most derived destructor; the base's destructor calls it again, harmlessly. */
    void detachAsyncUpdates();

protected:
    /** Message thread: whether the poll may slow down now. */
    virtual bool mayPollRest() { return true; }

    std::map<juce::String, bool> flags;

private:
    class UpdateMessage;
    juce::ReferenceCountedObjectPtr<UpdateMessage> message;

    JUCE_DECLARE_NON_COPYABLE (FlaggedAsyncUpdater)
};
