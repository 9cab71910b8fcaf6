#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

#include "cmn/online/OnlineUtils.h"
#include "cmn/online/PluginVersion.h"

namespace cmn
{

/** Asks the maker's site whether a newer release exists: fetches the update document on its
    thread "VersionCheker", evaluates it on the message thread one second later and tells its
    listeners. Only the user's menu choice starts a check. */
class PluginLatestVersionChecker : public juce::Thread,
                                   public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void versionCheckFinished (PluginLatestVersionChecker* checker) = 0;
    };

    /** Largest update document read. */
    static constexpr juce::int64 maxDocumentBytes = 256 * 1024;

    explicit PluginLatestVersionChecker (const juce::String& requestAddress);
    /** Cancels a request in progress first, so it never waits for the request's time-out. */
    ~PluginLatestVersionChecker() override;

    /** Adds the listener (once) and starts the thread unless it runs. Call it only while
        neither the thread nor the timer runs. */
    void checkForNewVersion (Listener* listener);
    bool isCheckRunning() const { return isThreadRunning() || isTimerRunning(); }

    void run() override;
    void timerCallback() override;

    /** "Windows", "OSX", "Linux" or "Unknown OS": the document's entry for this system. */
    static juce::String getPlatformKey();

    const juce::String requestUrl;
    std::atomic<int> statusCode { -1 };
    juce::var responseJson;
    std::atomic<bool> isCheckDone { false }, isNewVersionAvailable { false };
    /** The server answered 200 with a JSON object; false for every failed check, in which
        case the other results say nothing about the published version. */
    std::atomic<bool> checkSucceeded { false };
    juce::String downloadUrl;
    juce::String releaseNotes;
    juce::int64 downloadSize = 0;
    VersionTriple latestVersion;
    juce::ListenerList<Listener> listeners;

private:
    OnlineUtils::Request request { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLatestVersionChecker)
};

} // namespace cmn
