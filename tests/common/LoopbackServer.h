#pragma once

#include <juce_core/juce_core.h>

namespace copperhaze::test
{

/** The Python web server of tests/common/loopback_server.py, started for one test: plain HTTP
    and HTTPS (self-signed) on 127.0.0.1, files served from a folder of the test's own, every
    request logged. On Linux each object starts a server of its own, killed and reaped when it
    goes, which also ends itself after a bounded time whatever happens. Under Wine, which cannot
    start it, the run's fixture serves (tests/wine/online-fixture.sh): each object empties its
    folder when made and when gone, and sees only the requests made in its life. */
class LoopbackServer
{
public:
    explicit LoopbackServer (double lifetimeSeconds = 120.0);
    ~LoopbackServer();

    bool isRunning() const noexcept { return httpPort > 0; }

    /** "http://127.0.0.1:port" and "https://127.0.0.1:port". */
    juce::String getHttpOrigin() const;
    juce::String getHttpsOrigin() const;

    /** Serves content at path (relative, "a/b.json") from now on. */
    void addFile (const juce::String& path, const juce::MemoryBlock& content) const;
    void addFile (const juce::String& path, const juce::String& content) const;

    /** An address on 127.0.0.1 where nothing listens (a port just freed). */
    static juce::String getDeadAddress();

    /** The requests so far, one "scheme METHOD path" each. */
    juce::StringArray getRequests() const;

    const juce::File root;

private:
    juce::ChildProcess process;
    int httpPort = 0, httpsPort = 0;
    int requestsBefore = 0;

    juce::File getLog() const;
    void removeServedFiles() const;

    JUCE_DECLARE_NON_COPYABLE (LoopbackServer)
};

} // namespace copperhaze::test
