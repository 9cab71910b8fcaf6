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

    void deliver()
    {
        // Held while the handler runs: detach waits for it. Recursive, so a handler may still
        // trigger, cancel or detach its own updater.
        const juce::ScopedLock sl (targetLock);

        if (target != nullptr && due.exchange (false))
            target->handleAsyncUpdate();
    }

    void post()
    {
        if (! posted.exchange (true))
            if (! juce::CallbackMessage::post())
                posted = false; // no message loop: do not wait for a message that never comes
    }

    void startPolling (int intervalMs)
    {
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
    void timerCallback() override { deliver(); }

    juce::CriticalSection targetLock;
    FlaggedAsyncUpdater* target;
    std::atomic<bool> polling { false };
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

void FlaggedAsyncUpdater::startPolling (int intervalMs)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    message->startPolling (intervalMs);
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
