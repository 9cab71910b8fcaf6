// Listeners told when the processor is prepared or released: last to first, safe to remove
// themselves while being told, and safe to add and remove from another thread meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/unit/processor/ProbeProcessor.h"

using namespace copperhaze::test;

namespace
{
struct RecordingListener : cmn::PluginProcessor::StateListener
{
    RecordingListener (std::vector<int>& logToUse, int idToUse) : log (logToUse), id (idToUse) {}

    void processorStateChanged() override
    {
        log.push_back (id);

        if (onCall)
            onCall();
    }

    std::vector<int>& log;
    int id;
    std::function<void()> onCall;
};
}

TEST (StateListeners, AreToldLastToFirstAndMayRemoveThemselves)
{
    ProbeProcessor processor;
    std::vector<int> log;
    RecordingListener first (log, 1), second (log, 2), third (log, 3);

    for (auto* listener : { &first, &second, &third, &second })
        processor.addStateListener (listener);

    processor.releaseResources();
    EXPECT_EQ (log, (std::vector<int> { 3, 2, 1 }));

    // The middle one leaves while it is told: the others are each told once all the same.
    log.clear();
    second.onCall = [&] { processor.removeStateListener (&second); };
    processor.releaseResources();
    EXPECT_EQ (log, (std::vector<int> { 3, 2, 1 }));

    log.clear();
    processor.releaseResources();
    EXPECT_EQ (log, (std::vector<int> { 3, 1 }));
}

TEST (StateListeners, AddingAndRemovingOnAnotherThreadWhileTheHostReleasesIsSafe)
{
    ProbeProcessor processor;
    constexpr int releases = 20000;
    std::atomic<int> steadyCalls { 0 }, otherCalls { 0 };

    struct CountingListener : cmn::PluginProcessor::StateListener
    {
        explicit CountingListener (std::atomic<int>& c) : count (c) {}
        void processorStateChanged() override { ++count; }
        std::atomic<int>& count;
    };

    CountingListener steady (steadyCalls);
    processor.addStateListener (&steady);

    std::atomic<bool> stop { false };
    std::thread other ([&] {
        std::vector<std::unique_ptr<CountingListener>> listeners;

        for (int i = 0; i < 64; ++i)
            listeners.push_back (std::make_unique<CountingListener> (otherCalls));

        while (! stop)
        {
            for (auto& listener : listeners)
                processor.addStateListener (listener.get());

            for (auto& listener : listeners)
                processor.removeStateListener (listener.get());
        }
    });

    for (int i = 0; i < releases; ++i)
        processor.releaseResources();

    stop = true;
    other.join();

    // The steady listener heard every release, whatever came and went beside it; once removed,
    // nobody is told any more.
    EXPECT_EQ (steadyCalls, releases);
    processor.removeStateListener (&steady);
    const int othersBefore = otherCalls;
    processor.releaseResources();
    EXPECT_EQ (steadyCalls, releases);
    EXPECT_EQ (otherCalls, othersBefore);
}
