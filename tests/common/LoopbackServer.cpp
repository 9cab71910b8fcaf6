/*
 * The object talks to its server through the file system: content is written under the root, and
 * requests are read back from a log beside it. The ports come from one ready line, taken from the
 * child process's output or, on Windows, from a file next to the root. Until such a line has been
 * parsed both ports stay 0, which is how a failed start shows.
 */
#include "tests/common/LoopbackServer.h"

namespace copperhaze::test
{

namespace
{
    /** Reads "READY <http> <https>", the server's first line. */
    void parseReadyLine (const juce::String& line, int& httpPort, int& httpsPort)
    {
        const auto tokens = juce::StringArray::fromTokens (line.trim(), " ", {});

        // A line of another shape leaves the ports untouched; "READY 8080 8443" sets 8080 and
        // 8443.
        if (tokens.size() == 3 && tokens[0] == "READY")
        {
            httpPort = tokens[1].getIntValue();
            httpsPort = tokens[2].getIntValue();
        }
    }
}

#if JUCE_WINDOWS

LoopbackServer::LoopbackServer (double)
    : root (juce::File (COPPERHAZE_WINE_ONLINE_FIXTURE).getChildFile ("root"))
{
    removeServedFiles();
    parseReadyLine (root.getSiblingFile ("ready").loadFileAsString(), httpPort, httpsPort);
    // The count is still 0 during this call, so every older line is counted. With 5 lines now and
    // 7 later, getRequests() returns the last 2.
    requestsBefore = getRequests().size();
}

LoopbackServer::~LoopbackServer()
{
    removeServedFiles();
}

#else

LoopbackServer::LoopbackServer (double lifetimeSeconds)
    : root (juce::File::createTempFile ("loopback"))
{
    root.createDirectory();

    const juce::StringArray command { COPPERHAZE_PYTHON,
                                      juce::String (COPPERHAZE_ONLINE_SOURCE_DIR) + "/tests/common/loopback_server.py",
                                      "--root",
                                      root.getFullPathName(),
                                      "--log",
                                      getLog().getFullPathName(),
                                      "--lifetime",
                                      juce::String (lifetimeSeconds) };

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return;

    // "READY <http> <https>" once both listeners are up.
    juce::String line;
    char c = 0;

    // Reading single bytes ends the wait exactly at the newline, without asking for output that
    // may not come. If the output ends early, whatever arrived is parsed.
    while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
        line += c;

    parseReadyLine (line, httpPort, httpsPort);
}

LoopbackServer::~LoopbackServer()
{
    // The process goes first, so it no longer uses the log and folder when they are deleted.
    process.kill();
    process.waitForProcessToFinish (5000); // reaps it
    getLog().deleteFile();
    root.deleteRecursively();
}

#endif

juce::File LoopbackServer::getLog() const
{
    // Beside the root rather than in it, so that it is not among the served files: root "x" has
    // the log "x.log".
    return root.getSiblingFile (root.getFileName() + ".log");
}

/** Everything under the root but the server's own certificate. */
void LoopbackServer::removeServedFiles() const
{
    // Lists only the top level; deleteRecursively() takes care of what lies below.
    for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName() != ".tls")
            entry.getFile().deleteRecursively();
}

juce::String LoopbackServer::getHttpOrigin() const
{
    return "http://127.0.0.1:" + juce::String (httpPort);
}

juce::String LoopbackServer::getHttpsOrigin() const
{
    return "https://127.0.0.1:" + juce::String (httpsPort);
}

void LoopbackServer::addFile (const juce::String& path, const juce::MemoryBlock& content) const
{
    const auto file = root.getChildFile (path);
    // Lets a path such as "a/b.json" work before its folder exists.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (content.getData(), content.getSize());
}

void LoopbackServer::addFile (const juce::String& path, const juce::String& content) const
{
    // The byte count leaves out the terminating null, so the served file holds just the text.
    addFile (path, juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8()));
}

juce::String LoopbackServer::getDeadAddress()
{
    juce::StreamingSocket socket;
    // Port 0 makes the system choose a free port, which is read back before the socket closes.
    socket.createListener (0, "127.0.0.1");
    const auto port = socket.getBoundPort();
    socket.close();
    return "http://127.0.0.1:" + juce::String (port) + "/";
}

juce::StringArray LoopbackServer::getRequests() const
{
    juce::StringArray lines;
    lines.addLines (getLog().loadFileAsString());
    lines.removeEmptyStrings();
    lines.removeRange (0, requestsBefore);
    return lines;
}

} // namespace copperhaze::test
