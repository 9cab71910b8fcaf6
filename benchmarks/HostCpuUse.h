#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace copperhaze::benchmarks
{

/** What a host process used while its message loop slept until events arrived. */
struct HostCpuUse
{
    double wallSeconds = 0.0;
    double processPercent = 0.0;                  // CPU time (getrusage) as a share of one core
    std::map<juce::String, double> threadPercent; // the same by thread name (kernel ticks)

    /** The threads that came with the plug-ins, not the host's own (see noteHostThreads). */
    double pluginThreadsPercent() const
    {
        double sum = 0.0;

        for (const auto& [name, percent] : threadPercent)
            if (! name.startsWith ("host "))
                sum += percent;

        return sum;
    }
};

/** Runs the host's message loop for the time as a host's event loop does: asleep until an event
    arrives. (runDispatchLoopUntil polls every millisecond on Linux, which no host's loop does:
    that alone took several per cent of a core.) */
void runHostLoopFor (int milliseconds);

/** Marks the threads alive now as the host's own: measureHostCpu names them "host ..." apart
    from the plug-ins' threads of the same names (JUCE's timer thread, for one). */
void noteHostThreads();

/** Runs the host's loop for the time and returns what the process used meanwhile. */
HostCpuUse measureHostCpu (double seconds);

/** Prints the threads that used at least 0.05 % of a core. */
void printThreads (const HostCpuUse& use);

} // namespace copperhaze::benchmarks
