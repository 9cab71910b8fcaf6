#include "benchmarks/HostCpuUse.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <iostream>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

namespace juce
{
// JUCE's own: one pass of its Linux event loop, which sleeps until an event arrives when asked
// not to return without one.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace copperhaze::benchmarks
{
namespace
{
    double processCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1.0e-6 + (double) usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1.0e-6;
    }

    /** CPU ticks of each live thread, by thread id, with its name. */
    std::map<juce::String, std::pair<juce::String, long long>> threadTicks()
    {
        std::map<juce::String, std::pair<juce::String, long long>> ticks;

        for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                               juce::File::findDirectories))
        {
            const auto stat = task.getFile().getChildFile ("stat").loadFileAsString();
            // Fields after the name in parentheses: state is field 3, utime 14 and stime 15. The text
            // after ")" starts with a blank, which would otherwise give an empty first token.
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});

            if (fields.size() > 13)
                ticks[task.getFile().getFileName()] = { task.getFile().getChildFile ("comm").loadFileAsString().trim(),
                                                        fields[11].getLargeIntValue() + fields[12].getLargeIntValue() };
        }

        return ticks;
    }
    juce::StringArray hostThreadIds;
} // namespace

void noteHostThreads()
{
    hostThreadIds.clear();

    for (const auto& [id, entry] : threadTicks())
        hostThreadIds.add (id);
}

void runHostLoopFor (int milliseconds)
{
    // Woken at the end by a message of its own thread: with a JUCE timer instead, the loop once
    // waited here long past its end after a plug-in instance had been deleted.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    std::thread waker ([end] {
        std::this_thread::sleep_until (end);
        juce::MessageManager::callAsync ([] {});
    });

    while (std::chrono::steady_clock::now() < end)
        juce::dispatchNextMessageOnSystemQueue (false);

    waker.join();
}

HostCpuUse measureHostCpu (double seconds)
{
    const auto ticksBefore = threadTicks();
    const auto cpuBefore = processCpuSeconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    runHostLoopFor ((int) (seconds * 1000.0));

    HostCpuUse use;
    use.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
    use.processPercent = 100.0 * (processCpuSeconds() - cpuBefore) / use.wallSeconds;
    const auto ticksPerSecond = (double) sysconf (_SC_CLK_TCK);

    for (const auto& [id, entry] : threadTicks())
    {
        const auto before = ticksBefore.find (id);
        const auto used = entry.second - (before != ticksBefore.end() ? before->second.second : 0);
        const auto name = (hostThreadIds.contains (id) ? "host " : "") + entry.first;
        use.threadPercent[name] += 100.0 * (double) used / ticksPerSecond / use.wallSeconds;
    }

    return use;
}

void printThreads (const HostCpuUse& use)
{
    std::cerr << "  CPU share of one core by thread name over " << use.wallSeconds << " s:\n";

    for (const auto& [name, percent] : use.threadPercent)
        if (percent >= 0.05)
            std::cerr << "    " << name << ": " << juce::String (percent, 2) << " %\n";
}

} // namespace copperhaze::benchmarks
