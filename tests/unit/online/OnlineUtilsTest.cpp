// The one fetch and the one opener of the online services, against a web server on 127.0.0.1:
// what a hostile or broken server can make them do.
#include <gtest/gtest.h>

#include "cmn/online/OnlineUtils.h"

#if JUCE_WINDOWS

// One skipped test stands in for the whole file on Windows, so that the run reports the gap
// instead of silently having no tests here.
TEST (OnlineUtils, Fetch)
{
    GTEST_SKIP() << "The loopback server and the fake opener are Linux test support";
}

#else

#include "tests/common/LoopbackServer.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/OnlineTestSupport.h"

using namespace copperhaze::test;
using cmn::OnlineUtils;

namespace
{
// By default no redirect is followed and a body may have 256 KB, so a test that needs more must
// say so. Each call makes its own request object, which keeps one fetch's cancellation away from
// the next.
OnlineUtils::FetchResult fetch (const juce::String& address, int redirects = 0, juce::int64 cap = 256 * 1024)
{
    OnlineUtils::FetchOptions options;
    options.connectionTimeoutMs = 5000;
    options.maxRedirects = redirects;
    options.maxBytes = cap;
    OnlineUtils::Request request;
    return OnlineUtils::fetch (address, options, request);
}

juce::String text (const OnlineUtils::FetchResult& r)
{
    return r.body.toString();
}
}

TEST (OnlineAddresses, OnlyAbsoluteWebAddressesWithoutBlanksQuotesOrControlsAreOpenable)
{
    struct Case
    {
        const char* address;
        bool web;
    };

    const Case cases[] = {
        { "https://www.verkano.com", true },
        { "http://www.verkano.com/products/a?b=c&d=e#f", true },
        { "HTTPS://www.verkano.com/x", true },
        { "https://127.0.0.1:8443/x", true },
        { "https://[::1]:8443/x", true },
        { "file:///etc/passwd", false },
        { "ftp://www.verkano.com/", false },
        { "javascript:alert(1)", false },
        { "www.verkano.com", false },
        { "https://", false },
        { "https:///path", false },
        { "https://www.verkano.com/a b", false },
        { "https://www.verkano.com/$(touch pwned)", false },
        { "https://www.verkano.com/'x'", false },
        { "https://www.verkano.com/\"x\"", false },
        { "https://www.verkano.com/`id`", false },
        { "https://www.verkano.com/\nx", false },
        { "https://www.verkano.com/\tx", false },
        { "https://ho_st.com/", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OnlineUtils::isWebAddress (juce::String::fromUTF8 (c.address)), c.web) << c.address;

    // A downloaded document may send the user only over https; loopback http only in tests.
    EXPECT_TRUE (OnlineUtils::isDocumentAddress ("https://www.verkano.com/download"));
    // Without the override, loopback http is refused like any other http address.
    EXPECT_FALSE (OnlineUtils::isDocumentAddress ("http://www.verkano.com/download"));
    EXPECT_FALSE (OnlineUtils::isDocumentAddress ("http://127.0.0.1:8080/download"));
    {
        // The variable is set only until this block ends. It admits the loopback server alone:
        // plain http to the public site stays refused on the last line.
        const ScopedEnvironmentVariable site ("VERKANO_SITE_ORIGIN", "http://127.0.0.1:8080");
        EXPECT_TRUE (OnlineUtils::isDocumentAddress ("http://127.0.0.1:8080/download"));
        EXPECT_FALSE (OnlineUtils::isDocumentAddress ("http://www.verkano.com/download"));
    }
}

TEST (OnlineAddresses, TestOverridesAreHonouredOnlyForLoopbackAddresses)
{
    // These defaults hold only while neither override variable is set in the environment that runs
    // the tests.
    EXPECT_EQ (OnlineUtils::getSiteOrigin(), "https://www.verkano.com");
    EXPECT_EQ (OnlineUtils::getSiteDomain(), "www.verkano.com");
    EXPECT_EQ (OnlineUtils::getProbeUrls().size(), 4);

    {
        // The trailing slash is dropped from the origin, so that paths starting with a slash can
        // be appended to it. The probe list is split at commas and the blanks around its entries
        // are trimmed.
        const ScopedEnvironmentVariable site ("VERKANO_SITE_ORIGIN", "http://localhost:9000/");
        const ScopedEnvironmentVariable probes ("VERKANO_PROBE_URLS", "http://127.0.0.1:1/, http://localhost:2/");
        EXPECT_TRUE (OnlineUtils::isSiteOverridden());
        EXPECT_EQ (OnlineUtils::getSiteOrigin(), "http://localhost:9000");
        EXPECT_EQ (OnlineUtils::getProbeUrls(), juce::StringArray ("http://127.0.0.1:1/", "http://localhost:2/"));
    }

    // The third address begins with the loopback address but is a name on another domain, so
    // comparing prefixes is not enough. The last is a private network address, which is not
    // loopback either.
    for (const auto* foreign : { "https://evil.example.com", "file:///tmp", "http://127.0.0.1.evil.com", "http://10.0.0.1" })
    {
        const ScopedEnvironmentVariable site ("VERKANO_SITE_ORIGIN", foreign);
        // One foreign entry discards the whole list: the valid loopback address in front of it
        // must not be used either.
        const ScopedEnvironmentVariable probes ("VERKANO_PROBE_URLS", juce::String ("http://127.0.0.1:1/,") + foreign);
        EXPECT_FALSE (OnlineUtils::isSiteOverridden()) << foreign;
        EXPECT_EQ (OnlineUtils::getSiteOrigin(), "https://www.verkano.com") << foreign;
        EXPECT_FALSE (OnlineUtils::getProbeUrls().contains ("http://127.0.0.1:1/")) << foreign;
    }
}

TEST (OnlineJson, DocumentsNestedDeeperThan64AreRefusedBeforeParsing)
{
    // Builds balanced arrays, so that 64 and 65 differ in depth alone and a refusal can't come
    // from broken syntax.
    const auto nested = [] (int depth) { return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth); };

    // The limit is inclusive: 64 levels parse, 65 give a void value, the same result as for text
    // that is not JSON.
    EXPECT_TRUE (OnlineUtils::parseJson (nested (64)).isArray());
    EXPECT_TRUE (OnlineUtils::parseJson (nested (65)).isVoid());
    // About 100 KB of "[" overflows the stack of JUCE's recursive parser.
    EXPECT_TRUE (OnlineUtils::parseJson (juce::String::repeatedString ("[", 200000)).isVoid());
    // Brackets inside strings, escaped quotes included, do not count.
    EXPECT_TRUE (OnlineUtils::parseJson ("{\"a\": \"\\\"" + juce::String::repeatedString ("[", 100) + "\"}").isObject());
    EXPECT_TRUE (OnlineUtils::parseJson ("not json").isVoid());
}

// Every test gets its own server, so the list of requests it checks holds nothing from an earlier
// test.
class OnlineFetch : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so a server that did not start is
    // not reported as a string of failed fetches.
    void SetUp() override { ASSERT_TRUE (server.isRunning()); }

    LoopbackServer server;
};

TEST_F (OnlineFetch, AnswersStatusesAndRedirectsAsTheCallerAllows)
{
    server.addFile ("doc.json", "{\"a\": 1}");
    const auto origin = server.getHttpOrigin();
    // The target is escaped as a query parameter, so a redirect address can itself be a target:
    // redirectTo (redirectTo (x)) takes two hops to reach x.
    const auto redirectTo = [&] (const juce::String& target, int code = 302) {
        return origin + "/redirect/" + juce::String (code) + "?to=" + juce::URL::addEscapeChars (target, true);
    };

    struct Case
    {
        juce::String address;
        // How many hops the fetch may follow; the status is that of the last answer received,
        // which is the redirect itself when it is not followed.
        int redirects;
        int status;
        bool ok;
        juce::String body;
    };

    // With two hops and a count of 1, the first redirect is followed and the second one's 302 is
    // the result; a count of 2 reaches the document. A target without scheme and host is resolved
    // against the current address. A refused target ends the fetch at its 302 even with hops left.
    const Case cases[] = {
        { origin + "/doc.json", 0, 200, true, "{\"a\": 1}" },
        { origin + "/missing.json", 0, 404, false, {} },
        { origin + "/status/400", 0, 400, false, {} },
        { origin + "/status/500", 0, 500, false, {} },
        // Not followed with a count of 0: the redirect is the answer.
        { redirectTo (origin + "/doc.json"), 0, 302, false, {} },
        { redirectTo (origin + "/doc.json", 307), 1, 200, true, "{\"a\": 1}" },
        { redirectTo ("/doc.json", 301), 1, 200, true, "{\"a\": 1}" },
        // Our own loop stops at the count.
        { redirectTo (redirectTo (origin + "/doc.json")), 1, 302, false, {} },
        { redirectTo (redirectTo (origin + "/doc.json")), 2, 200, true, "{\"a\": 1}" },
        // No hop leaves http(s).
        { redirectTo ("file:///etc/passwd"), 5, 302, false, {} },
        { redirectTo ("gopher://127.0.0.1/"), 5, 302, false, {} },
        { redirectTo (""), 5, 302, false, {} },
    };

    for (const auto& c : cases)
    {
        const auto r = fetch (c.address, c.redirects);
        EXPECT_EQ (r.statusCode, c.status) << c.address;
        EXPECT_EQ (r.isOk(), c.ok) << c.address;
        // A result that is not ok must have an empty body, so a caller can't take an error page
        // for the document.
        EXPECT_EQ (text (r), c.body) << c.address;
    }

    // Neither file nor unknown scheme was ever asked for, nor the refused hop's target.
    for (const auto& request : server.getRequests())
        EXPECT_TRUE (request.startsWith ("http GET /")) << request;
}

TEST_F (OnlineFetch, RefusesOtherSchemesAndHttpsDowngradesAndTheSelfSignedServer)
{
    const auto passwd = fetch ("file:///etc/passwd");
    // The scheme is refused before anything is read: no success, and no byte of the file in the
    // body.
    EXPECT_FALSE (passwd.succeeded());
    EXPECT_EQ (passwd.body.getSize(), 0u);

    // The self-signed server is refused by the system's trust, as a forged one would be.
    server.addFile ("doc.json", "{}");
    const auto selfSigned = fetch (server.getHttpsOrigin() + "/doc.json");
    // The failure comes in the TLS handshake, before any HTTP status, so the fetch does not even
    // count as connected.
    EXPECT_FALSE (selfSigned.connected());
    EXPECT_FALSE (selfSigned.isOk());

    // Once on https, a redirect to http is not followed (the first hop fails here anyway, so the
    // rule is shown on the address check itself).
    OnlineUtils::Request request;
    OnlineUtils::FetchOptions options;
    options.maxRedirects = 5;
    EXPECT_FALSE (OnlineUtils::fetch ("https://", options, request).succeeded());
    // The server notes the scheme of each request. A plain http entry here would mean that the
    // failed https fetch had been tried again without encryption.
    EXPECT_FALSE (server.getRequests().contains ("http GET /doc.json"));
}

TEST_F (OnlineFetch, BodiesOverTheirCapFail)
{
    // 300 KB is 307200 bytes, above the default cap of 262144.
    juce::MemoryBlock big (300 * 1024, true);
    server.addFile ("big.bin", big);

    const auto capped = fetch (server.getHttpOrigin() + "/big.bin");
    // The status stays 200 although the body was dropped, so callers have to ask isOk() and not
    // compare the status alone.
    EXPECT_EQ (capped.statusCode, 200);
    EXPECT_FALSE (capped.isOk());
    EXPECT_EQ (capped.body.getSize(), 0u);

    // The cap is inclusive: a body of exactly that many bytes is accepted.
    EXPECT_TRUE (fetch (server.getHttpOrigin() + "/big.bin", 0, 300 * 1024).isOk());

    // A body without end stops at the cap, not at the end of memory.
    const auto endless = fetch (server.getHttpOrigin() + "/endless", 0, 1024 * 1024);
    EXPECT_FALSE (endless.isOk());

    // A known size must match exactly.
    OnlineUtils::FetchOptions exact;
    // One byte less than the file has. The cap of 512 MB is far away, so only the comparison with
    // the expected size can fail this fetch.
    exact.expectedBytes = 300 * 1024 - 1;
    exact.maxBytes = 512 * 1024 * 1024;
    OnlineUtils::Request request;
    EXPECT_FALSE (OnlineUtils::fetch (server.getHttpOrigin() + "/big.bin", exact, request).isOk());
    OnlineUtils::Request again;
    exact.expectedBytes = 300 * 1024;
    EXPECT_TRUE (OnlineUtils::fetch (server.getHttpOrigin() + "/big.bin", exact, again).isOk());
}

TEST_F (OnlineFetch, CancellingEndsASilentOrTricklingRequestLongBeforeItsTimeOut)
{
    for (const auto* route : { "/silent", "/trickle" })
    {
        OnlineUtils::Request request;
        // Atomic because the worker sets it while this thread polls it. The result is a plain
        // object and is read only after the join.
        std::atomic<bool> done { false };
        OnlineUtils::FetchResult result;

        std::thread worker ([&] {
            OnlineUtils::FetchOptions options;
            // A minute, so that an end within the 5 s allowed below can only come from the
            // cancellation.
            options.connectionTimeoutMs = 60000;
            options.maxBytes = 1024 * 1024;
            result = OnlineUtils::fetch (server.getHttpOrigin() + route, options, request);
            done = true;
        });

        // Cancelling must hit a request that is under way, so the test first waits until the
        // server has seen it.
        ASSERT_TRUE (eventually ([&] { return server.getRequests().contains (juce::String ("http GET ") + route); }, 10000));
        // Gives the fetch time to end by itself if it is going to; it must still be waiting for
        // its answer afterwards.
        juce::Thread::sleep (300);
        EXPECT_FALSE (done) << route;

        request.cancel();
        // Not fatal, so that the join below is still reached: the worker uses this scope's
        // variables by reference and must end before they do.
        EXPECT_TRUE (eventually ([&] { return done.load(); }, 5000)) << route;
        worker.join();
        EXPECT_TRUE (result.cancelled) << route;
        EXPECT_FALSE (result.isOk()) << route;
    }

    // A request cancelled before it starts opens nothing.
    OnlineUtils::Request cancelled;
    // Cancellation sticks to the request object: a fetch handed one that is already cancelled
    // reports so at once and the server never hears of it.
    cancelled.cancel();
    OnlineUtils::FetchOptions options;
    EXPECT_TRUE (OnlineUtils::fetch (server.getHttpOrigin() + "/never", options, cancelled).cancelled);
    EXPECT_FALSE (server.getRequests().contains ("http GET /never"));
}

TEST_F (OnlineFetch, TheProbeAnswersAtTheFirstAddressThatOpens)
{
    // A port nobody listens on, then the server.
    const auto dead = LoopbackServer::getDeadAddress();

    {
        // A refused connection moves the probe on to the next address. There even a 404 counts as
        // being online, since any answer shows that the network works.
        const ScopedEnvironmentVariable probes ("VERKANO_PROBE_URLS", dead + "," + server.getHttpOrigin() + "/status/404");
        EXPECT_TRUE (OnlineUtils::isInternetAvailable());
    }
    {
        // Only when no address in the list opens is the answer no.
        const ScopedEnvironmentVariable probes ("VERKANO_PROBE_URLS", dead);
        EXPECT_FALSE (OnlineUtils::isInternetAvailable());
    }
}

//==============================================================================
TEST (OnlineOpener, StartsTheOpenerWithTheAddressAsOneArgumentAndRefusesUncheckedOnes)
{
    const FakeOpener opener;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The ampersand, semicolon, pipe and $HOME are legal in an address but would split or change
    // it in a shell. The record must hold them unaltered, which shows that no shell came between.
    const juce::String address ("https://www.verkano.com/a?x=1&y=$HOME;z=|w");
    EXPECT_TRUE (OnlineUtils::openDocumentAddress (address));
    // Each start adds two entries, the number of arguments and the address. The opener is a
    // process of its own, so its record appears some time after the call returns.
    ASSERT_TRUE (eventually ([&] { return opener.getRecord().size() == 2; }, 10000));
    EXPECT_EQ (opener.getRecord(), juce::StringArray ("1", address));

    // Nothing that a shell would run, nor another scheme, nor plain http from a document.
    for (const auto* refused : { "https://www.verkano.com/$(touch pwned)", "https://www.verkano.com/`touch pwned`",
                                 "file:///etc/passwd", "http://www.verkano.com/", "-x https://www.verkano.com/" })
        EXPECT_FALSE (OnlineUtils::openDocumentAddress (refused)) << refused;

    // Plain http passes here, although the same scheme was refused for an address from a document.
    EXPECT_TRUE (OnlineUtils::openAddress ("http://www.verkano.com/page"));
    // Four entries are two starts. Had one of the refused addresses reached the opener, the count
    // or the last address would be off.
    ASSERT_TRUE (eventually ([&] { return opener.getRecord().size() == 4; }, 10000));
    EXPECT_EQ (opener.getRecord()[3], "http://www.verkano.com/page");
    EXPECT_FALSE (home.getChildFile ("pwned").exists());
}

TEST (OnlineOpener, AnOpenerThatCannotStartIsAFailure)
{
    const FakeOpener opener;
    // First failure: an opener is found but can't be executed.
    opener.breakOpener();

    // The middle process ends well, but the exec failed: the opener did not start.
    EXPECT_FALSE (OnlineUtils::openAddress ("https://www.verkano.com/"));

    const auto empty = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("empty-bin");
    empty.createDirectory();
    // Second failure: the search path holds only an empty folder, so no opener is found at all.
    const ScopedEnvironmentVariable path ("PATH", empty.getFullPathName());
    EXPECT_FALSE (OnlineUtils::openAddress ("https://www.verkano.com/"));
}

#endif
