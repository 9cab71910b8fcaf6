#pragma once

#include <juce_core/juce_core.h>

namespace copperhaze::test
{

/** What this process, plug-ins included, did towards the network: internet sockets created,
    connections to internet addresses and host-name look-ups. The program itself defines
    socket, connect and getaddrinfo (exported, so that the plug-ins' calls reach them too),
    counts what they are asked and hands the calls on to the C library. Linux only. */
class NetworkActivity
{
public:
    /** The number of such calls since the process started. */
    static int getCount();

    /** The calls, one line each ("socket AF_INET", "connect 10.0.0.1:443", "getaddrinfo host"). */
    static juce::StringArray getCalls();
};

} // namespace copperhaze::test
