/*
 * Runs a check in two stages: run() fetches and parses on the worker thread, then a one-shot timer
 * lets timerCallback() pick this system's entry and compare versions. Both stages share the result
 * members, so a new check must wait until both have ended. Listeners hear of failures and of
 * "nothing newer" too; a check told to exit before its timer starts ends silently.
 */
#include "cmn/online/PluginLatestVersionChecker.h"

namespace cmn
{

PluginLatestVersionChecker::PluginLatestVersionChecker (const juce::String& requestAddress)
    : juce::Thread ("VersionCheker"),
      requestUrl (requestAddress),
      latestVersion (currentVersionTriple())
{
}

// The timer is stopped last because run() may start it as its final act; stopping it earlier could
// leave one pending.
PluginLatestVersionChecker::~PluginLatestVersionChecker()
{
    request.cancel();
    stopThread (20000);
    stopTimer();
}

void PluginLatestVersionChecker::checkForNewVersion (Listener* listener)
{
    if (listener != nullptr && ! listeners.contains (listener))
        listeners.add (listener);

    if (! isThreadRunning())
        startThread();
}

void PluginLatestVersionChecker::run()
{
    isCheckDone = false;
    isNewVersionAvailable = false;
    checkSucceeded = false;

    OnlineUtils::FetchOptions options;
    options.connectionTimeoutMs = 10000;
    // A redirect is thus a failed check: a 301 leaves checkSucceeded false with statusCode 301.
    options.maxRedirects = 0;
    options.maxBytes = maxDocumentBytes;
    const auto answer = OnlineUtils::fetch (requestUrl, options, request);

    if (threadShouldExit())
        return;

    statusCode = answer.connected() ? answer.statusCode : -1;

    if (answer.isOk())
    {
        responseJson = OnlineUtils::parseJson (answer.body.toString());
        checkSucceeded = OnlineUtils::isJsonObject (responseJson);
    }

    isCheckDone = true;

    // Started while the thread still runs, so isCheckRunning() shows no gap between the stages.
    if (! threadShouldExit())
        startTimer (1000);
}

void PluginLatestVersionChecker::timerCallback()
{
    stopTimer();

    // The lambda's early returns skip only the evaluation; the listeners below are still called.
    [this] {
        if (! (isCheckDone && checkSucceeded && statusCode == 200))
            return;

        const auto entry = responseJson[juce::Identifier (getPlatformKey())];

        if (entry.isVoid())
            return;

        const auto version = entry["version"].toString();
        const auto url = entry["url"].toString();

        // An address the opener would refuse counts as missing.
        if (version.isEmpty() || url.isEmpty() || ! OnlineUtils::isDocumentAddress (url))
            return;

        if (parseVersionTriple (version, latestVersion) && latestVersion > currentVersionTriple())
        {
            isNewVersionAvailable = true;
            releaseNotes = entry["notes"].toString();
            downloadUrl = url;
            // A missing size gives 0, which the downloader takes as unknown.
            downloadSize = entry["size"].toString().getLargeIntValue();
        }
    }();

    listeners.call ([this] (Listener& l) { l.versionCheckFinished (this); });
}

juce::String PluginLatestVersionChecker::getPlatformKey()
{
    // Specific system types include their family's bit, so each test masks instead of comparing.
    const auto type = juce::SystemStats::getOperatingSystemType();

    if ((type & juce::SystemStats::MacOSX) != 0)
        return "OSX";

    if ((type & juce::SystemStats::Windows) != 0)
        return "Windows";

    if ((type & juce::SystemStats::Linux) != 0)
        return "Linux";

    return "Unknown OS";
}

} // namespace cmn
