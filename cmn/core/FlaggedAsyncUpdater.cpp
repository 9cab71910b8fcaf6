#include "cmn/core/FlaggedAsyncUpdater.h"

/** The one message an updater posts, again and again. The queue holds a reference while it is
    pending, so it outlives an updater that is detached in the meantime. */
class FlaggedAsyncUpdater::UpdateMessage : public juce::CallbackMessage
{
public:
    explicit UpdateMessage (FlaggedAsyncUpdater& updater) : target (&updater) {}

    void messageCallback() override     { deliver(); }

    void deliver()
    {
        // Held while the handler runs: detach waits for it. Recursive, so a handler may still
        // trigger, cancel or detach its own updater.
        const juce::ScopedLock sl (targetLock);

        if (target != nullptr && pending.exchange (false))
            target->handleAsyncUpdate();
    }

    void detach()
    {
        pending = false;
        const juce::ScopedLock sl (targetLock);
        target = nullptr;
    }

    std::atomic<bool> pending { false };

private:
    juce::CriticalSection targetLock;
    FlaggedAsyncUpdater* target;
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
    // Only the first trigger posts; the flag stays set until the message thread takes it.
    if (! message->pending.exchange (true))
        if (! message->post())
            message->pending = false;   // no message loop: do not wait for a message that never comes
}

void FlaggedAsyncUpdater::cancelPendingUpdate() noexcept
{
    message->pending = false;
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
    return message->pending.load();
}

void FlaggedAsyncUpdater::detachAsyncUpdates()
{
    message->detach();
}
