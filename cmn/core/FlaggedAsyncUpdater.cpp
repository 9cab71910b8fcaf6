#include "cmn/core/FlaggedAsyncUpdater.h"

/** The one message an updater posts, again and again, and its poll. The queue holds a reference
    while the message is posted, so it outlives an updater that is detached in the meantime. */
class FlaggedAsyncUpdater::UpdateMessage : public juce::CallbackMessage,
                                           private juce::Timer
{
public:
    explicit UpdateMessage (FlaggedAsyncUpdater& updater) : target (&updater) {}

    void messageCallback() override
    {
        posted = false;
        deliver();
    }

    /** True when the handler ran. */
    bool deliver()
    {
        // Held while the handler runs: detach waits for it. Recursive, so a handler may still
        // trigger, cancel or detach its own updater.
        const juce::ScopedLock sl (targetLock);

        if (target == nullptr || ! due.exchange (false))
            return false;

        target->handleAsyncUpdate();
        return true;
    }

    void post()
    {
        if (! posted.exchange (true))
            if (! juce::CallbackMessage::post())
                posted = false; // no message loop: do not wait for a message that never comes
    }

    void startPolling (int intervalMs, int restingIntervalMs)
    {
        pollIntervalMs = intervalMs;
        restingPollIntervalMs = juce::jmax (intervalMs, restingIntervalMs);
        polling = true;
        startTimer (intervalMs);
    }

    void detach()
    {
        due = false;

        {
            const juce::ScopedLock sl (targetLock);
            target = nullptr;
        }

        if (polling.exchange (false))
        {
            stopTimer();

            // A timer callback may already be on its way to this object, and JUCE's timers must
            // end on the message thread: the last reference is let go there.
            juce::MessageManager::callAsync ([keepAlive = juce::ReferenceCountedObjectPtr<UpdateMessage> (this)] {});
        }
    }

    std::atomic<bool> due { false }, posted { false };

private:
    void timerCallback() override
    {
        const bool delivered = deliver();

        if (restingPollIntervalMs == pollIntervalMs)
            return;

        // Every wake-up of an idle host costs a little: while nothing comes, the poll slows down
        // step by step, and it is quick again from the first update it finds due.
        auto next = pollIntervalMs;

        if (! delivered && mayRest())
            next = juce::jmin (restingPollIntervalMs, getTimerInterval() * 2);

        if (next != getTimerInterval())
            startTimer (next);
    }

    bool mayRest()
    {
        const juce::ScopedLock sl (targetLock);
        return target != nullptr && target->mayPollRest();
    }

    juce::CriticalSection targetLock;
    FlaggedAsyncUpdater* target;
    std::atomic<bool> polling { false };
    int pollIntervalMs = 0, restingPollIntervalMs = 0;
};

//==============================================================================
FlaggedAsyncUpdater::FlaggedAsyncUpdater()
    : message (new UpdateMessage (*this))
{
}

FlaggedAsyncUpdater::~FlaggedAsyncUpdater()
{
    detachAsyncUpdates();
}

void FlaggedAsyncUpdater::triggerAsyncUpdate()
{
    // Many triggers, one posted message: the flag stays set until the message thread takes it.
    message->due = true;
    message->post();
}

void FlaggedAsyncUpdater::markUpdateDue() noexcept
{
    message->due = true;
}

void FlaggedAsyncUpdater::startPolling (int intervalMs, int restingIntervalMs)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    message->startPolling (intervalMs, restingIntervalMs);
}

void FlaggedAsyncUpdater::cancelPendingUpdate() noexcept
{
    message->due = false;
}

void FlaggedAsyncUpdater::handleUpdateNowIfNeeded()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // A handler may delete this updater; the message stays alive until delivery has finished.
    const auto keepAlive = message;
    keepAlive->deliver();
}

bool FlaggedAsyncUpdater::isUpdatePending() const noexcept
{
    return message->due.load();
}

void FlaggedAsyncUpdater::detachAsyncUpdates()
{
    message->detach();
}
