#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace cmn
{

/** What every online service shares: the one capped fetch, the one checked opener, the maker's
    site and the connectivity probe. Static helpers only; never instantiated.

    Everything read from a server is treated as hostile: only http(s) is ever fetched, redirects
    are followed by our own loop and checked hop by hop, bodies are capped, documents nested too
    deeply are refused, and only checked addresses reach the desktop's opener. */
class OnlineUtils
{
public:
    virtual ~OnlineUtils() = default;

    /** The stream of one fetch in progress, kept where its owner can cancel it from another
        thread (its destructor): JUCE's blocking connect and read end at once then, so an owner
        never waits for a time-out, nor has its thread killed. */
    class Request : private juce::Thread::Listener
    {
    public:
        /** worker: the thread the fetch runs on. Asking it to exit cancels the request: JUCE's
            read blocks until its buffer is full, so a trickling server would never let the
            thread look at its exit flag. */
        explicit Request (juce::Thread* worker = nullptr);
        ~Request() override;

        /** Any thread: ends the current stream and refuses every later one. */
        void cancel();
        bool shouldStop() const;

    private:
        void exitSignalSent() override { cancel(); }

        friend class OnlineUtils;
        bool adopt (juce::WebInputStream* stream);
        void release();

        juce::Thread* const workerThread;
        juce::CriticalSection lock;
        juce::WebInputStream* current = nullptr;
        std::atomic<bool> cancelled { false };

        JUCE_DECLARE_NON_COPYABLE (Request)
    };

    struct FetchOptions
    {
        int connectionTimeoutMs = 10000;
        /** Redirects our own loop follows; 0 makes any redirect an answer with its status. */
        int maxRedirects = 0;
        /** A body longer than this is a failure. */
        juce::int64 maxBytes = 256 * 1024;
        /** Above 0: the body must have exactly this many bytes. */
        juce::int64 expectedBytes = 0;
        /** Read the body only of a status-200 answer. */
        bool readBody = true;
        juce::String extraHeaders;
        /** Called on the fetching thread after each chunk with the bytes read so far. */
        std::function<void (juce::int64)> onProgress;
    };

    struct FetchResult
    {
        /** The last answer's status; 0 when no answer came. */
        int statusCode = 0;
        juce::MemoryBlock body;
        /** Empty when a connection was made and, when asked for, the whole body read. */
        juce::String failure;
        bool cancelled = false;

        bool connected() const noexcept { return statusCode > 0; }
        bool succeeded() const noexcept { return failure.isEmpty() && ! cancelled; }
        bool isOk() const noexcept { return succeeded() && statusCode == 200; }
    };

    /** GET address, following redirects ourselves: each hop must be http(s) with a host, and
        none may leave https once there. Blocks; run it on a worker thread, except the probe. */
    static FetchResult fetch (const juce::String& address, const FetchOptions& options, Request& request);

    //==============================================================================
    /** An absolute http(s) address with a host and no blank, quote or control character. */
    static bool isWebAddress (const juce::String& address);

    /** An address a downloaded document may send the user to: a web address over https, or
        over loopback http while the test override of the site is set. */
    static bool isDocumentAddress (const juce::String& address);

    /** Opens a built-in address in the default browser; false when it is no web address or no
        browser could be started. */
    static bool openAddress (const juce::String& address);

    /** Opens an address taken from a downloaded document; refused unless isDocumentAddress. */
    static bool openDocumentAddress (const juce::String& address);

    //==============================================================================
    /** The maker's site without a trailing "/": the company website, or VERKANO_SITE_ORIGIN
        when that is a loopback http(s) origin (tests). */
    static juce::String getSiteOrigin();
    /** The site's host name, as the failure texts name it. */
    static juce::String getSiteDomain();
    /** True while VERKANO_SITE_ORIGIN replaces the maker's site. */
    static bool isSiteOverridden();
    /** The same address with another scheme ("http" or "https"). */
    static juce::String withScheme (const juce::String& address, const juce::String& scheme);

    /** The connectivity probe's addresses, in order: four public sites, or the comma-separated
        VERKANO_PROBE_URLS when every one of them is on the loopback host (tests). */
    static juce::StringArray getProbeUrls();

    /** True at the first probe address that opens; blocks for up to one time-out per address. */
    static bool isInternetAvailable();
    /** A stream opens on the address (2000 ms to connect, up to 5 redirects). */
    static bool canConnectToUrl (const juce::String& address);

    //==============================================================================
    /** Deepest nesting of arrays and objects a document may have; JUCE's parser recurses. */
    static constexpr int maxJsonDepth = 64;
    /** The parsed document, or void when it is no JSON or nested deeper than maxJsonDepth. */
    static juce::var parseJson (const juce::String& text);
    /** A JSON object (JUCE's var counts arrays as objects too). */
    static bool isJsonObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }
    /** The nesting depth of arrays and objects, strings skipped. */
    static int getJsonDepth (const juce::String& text);

    /** A web address on 127.0.0.1 or localhost. */
    static bool isLoopbackAddress (const juce::String& address);

private:
    static juce::String getScheme (const juce::String& address);
    static juce::String getHost (const juce::String& address);
    /** Reads the body in chunks into destination; the failure, or an empty text. */
    static juce::String readBody (juce::WebInputStream& stream, const FetchOptions& options, Request& request,
                                  juce::MemoryBlock& destination);
    static juce::String resolveRedirect (const juce::String& from, const juce::String& location);
};

} // namespace cmn
