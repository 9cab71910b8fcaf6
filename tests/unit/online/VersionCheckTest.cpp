// The update check: version records, and one check's outcome for each kind of answer a server
// may give, against a web server on 127.0.0.1.
#include <gtest/gtest.h>

#include "cmn/online/PluginLatestVersionChecker.h"
#include "cmn/online/PluginVersion.h"
#include "tests/common/MessageLoop.h"

using namespace copperhaze::test;
using cmn::VersionTriple;

TEST (VersionRecords, ParseTheirTextsLikeTheHttpLayerReadsNumbers)
{
    struct Case
    {
        const char* text;
        int major, minor, build;
    };

    // Lenient reading: commas and dots both separate, blank pieces between them are dropped,
    // missing parts are 0 and a part without a number counts as 0. So " 4 .. 5,6 " is 4, 5, 6 and
    // "x.9" is 0, 9, 0.
    for (const auto& c : { Case { "1, 2, 3", 1, 2, 3 }, Case { "7", 7, 0, 0 }, Case { "", 0, 0, 0 }, Case { "2.0.2", 2, 0, 2 },
                           Case { " 4 .. 5,6 ", 4, 5, 6 }, Case { "x.9", 0, 9, 0 } })
    {
        const cmn::PluginVersion v (c.text);
        EXPECT_EQ (std::make_tuple (v.major, v.minor, v.build), std::make_tuple (c.major, c.minor, c.build)) << c.text;
        // The names don't come from the text; they are filled in even when it is empty.
        EXPECT_EQ (v.productName, "Copperhaze");
        EXPECT_EQ (v.makerName, "Verkano");
    }

    // The cases of the update check below are newer or older relative to 2.0.2, so raising the
    // version means going through them as well.
    EXPECT_EQ (cmn::currentVersionTriple(), (VersionTriple { 2, 0, 2 }));
}

TEST (VersionRecords, PublishedVersionsNeedExactlyThreePartsAndCompareNumerically)
{
    struct Case
    {
        const char* text;
        bool parses;
        VersionTriple triple;
    };

    // A value that no case parses to, which shows that a failed parse leaves the caller's triple
    // as it was.
    const VersionTriple untouched { 9, 9, 9 };

    // Stricter than the reading above: three parts, no fewer and no more. An empty part keeps its
    // place as 0 here, so "2..3" is 2.0.3, whereas the lenient reader drops empty pieces. Letters
    // count as 0 and do not fail the parse.
    for (const auto& c : { Case { "2.0.10", true, { 2, 0, 10 } }, Case { "3.0", false, untouched }, Case { "2.0.2.1", false, untouched },
                           Case { "2..3", true, { 2, 0, 3 } }, Case { "", false, untouched }, Case { "a.b.c", true, { 0, 0, 0 } } })
    {
        auto t = untouched;
        EXPECT_EQ (cmn::parseVersionTriple (c.text, t), c.parses) << c.text;
        EXPECT_EQ (t, c.triple) << c.text;
    }

    // Numbers, not texts: 2.0.10 is newer than 2.0.2; the first part that differs decides.
    EXPECT_GT ((VersionTriple { 2, 0, 10 }), (VersionTriple { 2, 0, 2 }));
    EXPECT_GT ((VersionTriple { 3, 0, 0 }), (VersionTriple { 2, 9, 9 }));
    // Equal versions are not newer, or the installed version would be offered as its own update.
    EXPECT_FALSE ((VersionTriple { 2, 0, 2 }) > (VersionTriple { 2, 0, 2 }));
}

#include "tests/common/LoopbackServer.h"
#include "tests/common/OnlineTestSupport.h"

namespace
{
// Counts instead of setting a flag, so that a listener told twice for one check is noticed.
struct CountingListener : cmn::PluginLatestVersionChecker::Listener
{
    void versionCheckFinished (cmn::PluginLatestVersionChecker*) override { ++calls; }
    int calls = 0;
};

const juce::String documentKeyOfThisSystem = cmn::PluginLatestVersionChecker::getPlatformKey();

// Builds a document with two entries, of which only the one under key is meant to be read. The
// doubled backslash in the notes puts a JSON escape into the text, which the parser turns into the
// line break the tests expect.
juce::String document (const juce::String& version, const juce::String& url, const juce::String& key = documentKeyOfThisSystem)
{
    // Another system's newer entry, which must not count.
    const juce::String other = documentKeyOfThisSystem == "Windows" ? "Linux" : "Windows";
    return "{\"" + other + "\": {\"version\": \"9.9.9\", \"url\": \"https://www.verkano.com/other\"}, \"" + key + "\": {\"version\": \"" + version + "\", \"notes\": \"Line one\\nLine two\", \"url\": \"" + url + "\", \"size\": 12345}}";
}
}

class VersionCheck : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (server.isRunning()); }

    /** One check of address, run to its end (the listener told) or 30 s. */
    void check (cmn::PluginLatestVersionChecker& checker)
    {
        // The listener is shared by all checks of a test, so the wait looks for a rise in its
        // count and not for a fixed number.
        const auto before = listener.calls;
        checker.checkForNewVersion (&listener);
        // Messages are pumped while waiting, so that a notification sent through the message loop
        // can arrive on this thread.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.calls > before; }, 30000));
        EXPECT_EQ (listener.calls, before + 1);
        EXPECT_FALSE (checker.isCheckRunning());
    }

    LoopbackServer server;
    // Members are initialised in the order they are declared, so the server must stay above this
    // line, which asks for its origin. Without the override, the http download pages used below
    // would be refused as document addresses and no version would count as newer.
    const ScopedEnvironmentVariable site { "VERKANO_SITE_ORIGIN", server.getHttpOrigin() };
    CountingListener listener;
};

TEST_F (VersionCheck, EveryAnswerEndsTheCheckWithTheRightOutcome)
{
    const auto origin = server.getHttpOrigin();
    const auto page = origin + "/download";

    struct Case
    {
        juce::String name, body, route;
        // succeeded means that a JSON object was received and read; newer means that its entry for
        // this system also has a higher version and an address that may be opened.
        bool succeeded, newer;
    };

    juce::MemoryBlock big (300 * 1024, true);
    server.addFile ("big.json", big);

    // An unusable entry, such as a version in two parts or a refused address, is a successful
    // check that found nothing. A bad status, a redirect, an oversized body or anything but a JSON
    // object fails the check. "2..3" is newer because it reads as 2.0.3 against 2.0.2.
    const Case cases[] = {
        { "newer, numerically", document ("2.0.10", page), {}, true, true },
        { "two dots in a row", document ("2..3", page), {}, true, true },
        { "the same", document ("2.0.2", page), {}, true, false },
        { "older", document ("1.9.9", page), {}, true, false },
        { "two parts", document ("3.0", page), {}, true, false },
        { "four parts", document ("2.0.2.1", page), {}, true, false },
        { "no url", document ("3.0.0", ""), {}, true, false },
        { "plain http elsewhere", document ("3.0.0", "http://www.verkano.com/dl"), {}, true, false },
        { "another scheme", document ("3.0.0", "file:///etc/passwd"), {}, true, false },
        { "shell syntax", document ("3.0.0", "https://www.verkano.com/$(touch pwned)"), {}, true, false },
        { "no entry for this system", document ("3.0.0", page, "OSX"), {}, true, false },
        { "not JSON", "<html>down for maintenance</html>", {}, false, false },
        { "not an object", "[1, 2, 3]", {}, false, false },
        { "not found", {}, "/status/404", false, false },
        { "refused", {}, "/status/400", false, false },
        { "redirected", {}, "/redirect/302?to=" + juce::URL::addEscapeChars (origin + "/newer.json", true), false, false },
        { "nested too deeply", {}, "/nested/200000", false, false },
        { "too large", {}, "/big.json", false, false },
    };

    // Newer than the installed version on purpose: if the redirect were followed, its case would
    // report an update.
    server.addFile ("newer.json", document ("9.0.0", page));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        auto route = c.route;

        if (route.isEmpty())
        {
            // The distance from the start of the array is the case's index, which gives each
            // document its own name. This needs c to be a reference; the address of a copy would
            // not lie in the array. addFile takes the name without the leading slash.
            route = "/doc" + juce::String (&c - cases) + ".json";
            server.addFile (route.substring (1), c.body);
        }

        // A new checker for each case, so that no address, notes or size can be left over from the
        // one before.
        cmn::PluginLatestVersionChecker checker (origin + route);
        // A fatal failure inside check() only returns from check(); this wrapper ends the test as
        // well.
        ASSERT_NO_FATAL_FAILURE (check (checker));

        EXPECT_TRUE (checker.isCheckDone);
        EXPECT_EQ (checker.checkSucceeded.load(), c.succeeded);
        EXPECT_EQ (checker.isNewVersionAvailable.load(), c.newer);
        // Address, notes and size are filled only when there is an update to offer. An older or
        // refused entry carries them too, but they must not reach the user.
        EXPECT_EQ (checker.downloadUrl, c.newer ? page : juce::String());
        EXPECT_EQ (checker.releaseNotes, c.newer ? "Line one\nLine two" : "");
        EXPECT_EQ (checker.downloadSize, c.newer ? 12345 : 0);
    }

    // The redirect was not followed.
    EXPECT_FALSE (server.getRequests().contains ("http GET /newer.json"));
}

TEST_F (VersionCheck, FailuresWithoutAnAnswerAndTheSelfSignedServer)
{
    // The document offers 3.0.0, so a checker that accepted the self-signed certificate would
    // report an update.
    server.addFile ("doc.json", document ("3.0.0", "https://www.verkano.com/dl"));

    // The dead address already ends in a slash and the https origin does not, hence the different
    // joins.
    for (const auto& address : { LoopbackServer::getDeadAddress() + "doc.json", server.getHttpsOrigin() + "/doc.json" })
    {
        SCOPED_TRACE (address.toStdString());
        cmn::PluginLatestVersionChecker checker (address);
        ASSERT_NO_FATAL_FAILURE (check (checker));
        EXPECT_TRUE (checker.isCheckDone);
        EXPECT_FALSE (checker.checkSucceeded);
        EXPECT_FALSE (checker.isNewVersionAvailable);
        // -1 stands for no HTTP answer at all, which tells these failures from a server that
        // answers with an error.
        EXPECT_EQ (checker.statusCode, -1);
    }
}

TEST_F (VersionCheck, TwoChecksInARowAndTheLatestVersionKept)
{
    server.addFile ("doc.json", document ("2.0.2", server.getHttpOrigin() + "/dl"));
    cmn::PluginLatestVersionChecker checker (server.getHttpOrigin() + "/doc.json");

    ASSERT_NO_FATAL_FAILURE (check (checker));
    EXPECT_FALSE (checker.isNewVersionAvailable);
    // The published version is kept even when it is not newer than the installed one, unlike the
    // address and the notes.
    EXPECT_EQ (checker.latestVersion, (VersionTriple { 2, 0, 2 }));

    // The listener is added once; the second check sees the new document.
    server.addFile ("doc.json", document ("2.1.0", server.getHttpOrigin() + "/dl"));
    // The same checker and the same listener again: the first outcome must be replaced, not kept.
    ASSERT_NO_FATAL_FAILURE (check (checker));
    EXPECT_TRUE (checker.isNewVersionAvailable);
    EXPECT_EQ (checker.latestVersion, (VersionTriple { 2, 1, 0 }));
    // Registering a listener that is already there adds no second entry, or it would be told
    // twice.
    EXPECT_EQ (checker.listeners.size(), 1);
}

TEST_F (VersionCheck, DeletingTheCheckerDuringAStalledRequestEndsAtOnceAndTellsNobody)
{
#if JUCE_WINDOWS
    // Windows builds are tested under Wine only, and Wine's WinINet does not abort a request
    // blocked in a read when JUCE's cancel closes its handle: the deletion waited 20 s there.
    GTEST_SKIP() << "Wine's WinINet does not abort a blocked request when its handle is closed";
#endif
    for (const auto* route : { "/silent", "/trickle" })
    {
        SCOPED_TRACE (route);
        // Held by pointer so that the test decides when the destructor runs.
        auto checker = std::make_unique<cmn::PluginLatestVersionChecker> (server.getHttpOrigin() + route);
        checker->checkForNewVersion (&listener);
        // The checker has to be deleted while its request is open, so the test waits until the
        // server has received it.
        ASSERT_TRUE (eventually ([&] { return server.getRequests().contains (juce::String ("http GET ") + route); }, 10000));

        // Well within the 10 s time-out: the request is cancelled, not waited for.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        checker.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);

        // A notification queued before the deletion would be delivered only now. Pumping on for a
        // while shows that none arrives, neither for the listener nor through the deleted checker.
        pumpMessagesFor (1500);
        EXPECT_EQ (listener.calls, 0);
    }
}
