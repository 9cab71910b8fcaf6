/*
 * Fetches web addresses, checks and splits them, opens them in the browser and reads JSON with
 * bounded nesting. A fetch runs on the calling thread and follows redirects itself, so each hop
 * passes the address check before a connection is made. Its Request is the link to other threads:
 * it holds the stream in use under a lock, so that cancel can interrupt a blocked connect or read.
 * Two environment variables can replace the site origin and the probe addresses, but only with
 * loopback addresses.
 */
#include "cmn/online/OnlineUtils.h"

#include "platform/FolderOpener.h"

namespace cmn
{

namespace
{
    // Well-known sites that answer plain requests; a check only asks whether any opens.
    const char* const probeSites[] = { "http://www.google.com", "http://www.microsoft.com", "http://www.apple.com",
                                       "https://www.wikipedia.org/" };

    constexpr int chunkSize = 8192;

    // Other 3xx codes, such as 304, count as final answers.
    bool isRedirectStatus (int status)
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    // Compares names ignoring case, as HTTP header names require, and keeps the text before the
    // first comma: "a, b" gives "a".
    juce::String findHeader (const juce::StringPairArray& headers, const juce::String& name)
    {
        for (int i = 0; i < headers.size(); ++i)
            if (headers.getAllKeys()[i].equalsIgnoreCase (name))
                return headers.getAllValues()[i].upToFirstOccurrenceOf (",", false, false).trim();

        return {};
    }
}

//==============================================================================
OnlineUtils::Request::Request (juce::Thread* worker) : workerThread (worker)
{
    if (workerThread != nullptr)
        workerThread->addListener (this);
}

OnlineUtils::Request::~Request()
{
    // The thread keeps a plain pointer to its listener, so the thread must outlive the request and
    // the request must sign off here.
    if (workerThread != nullptr)
        workerThread->removeListener (this);
}

void OnlineUtils::Request::cancel()
{
    // release takes the same lock before the stream is deleted, so current cannot dangle while it
    // is being cancelled.
    const juce::ScopedLock sl (lock);
    cancelled = true;

    if (current != nullptr)
        current->cancel();
}

bool OnlineUtils::Request::shouldStop() const
{
    return cancelled || (workerThread != nullptr && workerThread->threadShouldExit());
}

bool OnlineUtils::Request::adopt (juce::WebInputStream* stream)
{
    const juce::ScopedLock sl (lock);

    // A cancel that came before the stream existed had nothing to interrupt. With flag and pointer
    // under one lock, cancel either finds the stream or makes adopt fail.
    if (cancelled)
        return false;

    current = stream;
    return true;
}

void OnlineUtils::Request::release()
{
    const juce::ScopedLock sl (lock);
    current = nullptr;
}

//==============================================================================
OnlineUtils::FetchResult OnlineUtils::fetch (const juce::String& address, const FetchOptions& options, Request& request)
{
    FetchResult result;
    auto hop = address;
    // Taken from the first address only: an https start may not drop to http at any hop, while an
    // http start may move to either.
    const bool startedSecure = getScheme (address) == "https";

    for (int redirects = 0;; ++redirects)
    {
        if (! isWebAddress (hop) || (startedSecure && getScheme (hop) != "https"))
        {
            result.failure = "refused address: " + hop;
            return result;
        }

        auto stream = std::make_unique<juce::WebInputStream> (juce::URL (hop), false);
        // No redirects inside JUCE, so that each target comes back to the address check above.
        stream->withConnectionTimeout (options.connectionTimeoutMs).withNumRedirectsToFollow (0);

        if (options.extraHeaders.isNotEmpty())
            stream->withExtraHeaders (options.extraHeaders);

        if (! request.adopt (stream.get()))
        {
            result.cancelled = true;
            return result;
        }

        // Ensures the request lets go of the stream before it is deleted, on every path.
        struct Release
        {
            // Declared after stream and therefore destroyed before it, also when the loop
            // continues with the next hop.
            Request& r;
            ~Release() { r.release(); }
        } release { request };

        const bool connected = stream->connect (nullptr);

        // Tested before the connection result, because a cancelled connect may fail too and should
        // be reported as cancelled.
        if (request.shouldStop())
        {
            result.cancelled = true;
            return result;
        }

        if (! connected || stream->isError())
        {
            result.failure = "no connection: " + hop;
            return result;
        }

        result.statusCode = stream->getStatusCode();

        // With maxRedirects 5, the first five redirects are followed; a sixth is returned with its
        // own status and no body.
        if (isRedirectStatus (result.statusCode) && redirects < options.maxRedirects)
        {
            hop = resolveRedirect (hop, findHeader (stream->getResponseHeaders(), "Location"));
            continue;
        }

        // Any status but 200 returns without a body and without a failure text, so the caller has
        // to look at statusCode.
        if (! options.readBody || result.statusCode != 200)
            return result;

        result.failure = readBody (*stream, options, request, result.body);
        result.cancelled = request.shouldStop();

        if (! result.succeeded())
            result.body.reset();

        return result;
    }
}

juce::String OnlineUtils::readBody (juce::WebInputStream& stream, const FetchOptions& options, Request& request,
                                    juce::MemoryBlock& destination)
{
    // An expected size takes the place of maxBytes as the limit.
    const auto limit = options.expectedBytes > 0 ? options.expectedBytes : options.maxBytes;
    // Writes straight into destination, whose size is trimmed to the bytes written when this
    // stream is destroyed on return.
    juce::MemoryOutputStream body (destination, false);
    juce::HeapBlock<char> buffer (chunkSize);

    while (! request.shouldStop())
    {
        const int got = stream.read (buffer.get(), chunkSize);

        if (got <= 0)
            break;

        // Checked before writing, so the body never exceeds the limit: at a limit of 10000, a
        // second full chunk would make 16384 and is refused.
        if ((juce::int64) body.getDataSize() + got > limit)
            return "the answer is larger than " + juce::String (limit) + " bytes";

        body.write (buffer.get(), (size_t) got);

        if (options.onProgress != nullptr)
            options.onProgress ((juce::int64) body.getDataSize());
    }

    // A transfer cut short reads like a finished one; only the stream's state tells.
    if (stream.isError())
        return "the answer was cut short";

    // Longer bodies were refused in the loop, so this finds short ones. A stopped read can end
    // here as well, which is why fetch sets cancelled apart from the failure text.
    if (options.expectedBytes > 0 && (juce::int64) body.getDataSize() != options.expectedBytes)
        return "the answer's size is not the announced one";

    return {};
}

juce::String OnlineUtils::resolveRedirect (const juce::String& from, const juce::String& location)
{
    // The empty result fails isWebAddress, so fetch ends with a refused address.
    if (location.isEmpty())
        return {};

    if (location.contains ("://"))
        return location;

    const auto schemeEnd = from.indexOf ("://") + 3;
    const auto pathStart = from.indexOfAnyOf ("/?#", schemeEnd);
    const auto origin = pathStart < 0 ? from : from.substring (0, pathStart);

    // Keeps the scheme and its colon, here "https:", and takes the host from the location.
    if (location.startsWith ("//"))
        return from.substring (0, schemeEnd - 2) + location;

    if (location.startsWithChar ('/'))
        return origin + location;

    // Relative to the folder of the current address's path.
    const auto path = pathStart < 0 ? juce::String ("/") : from.substring (pathStart).upToFirstOccurrenceOf ("?", false, false);
    return origin + path.upToLastOccurrenceOf ("/", true, false) + location;
}

//==============================================================================
juce::String OnlineUtils::getScheme (const juce::String& address)
{
    // Text without "://" comes back whole, so callers that need a real address must check the host
    // too.
    return address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
}

juce::String OnlineUtils::getHost (const juce::String& address)
{
    if (! address.contains ("://"))
        return {};

    auto authority = address.fromFirstOccurrenceOf ("://", false, false);
    const auto end = authority.indexOfAnyOf ("/?#");

    if (end >= 0)
        authority = authority.substring (0, end);

    // Comes after the path and query are cut off, so an "@" in those is not mistaken for the end
    // of a user name. Text without "@" stays whole.
    authority = authority.fromLastOccurrenceOf ("@", false, false);

    // An IPv6 host keeps its brackets: "[::1]:80" gives "[::1]". The cut at the first colon below
    // would leave only "[".
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false).toLowerCase();

    return authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
}

bool OnlineUtils::isWebAddress (const juce::String& address)
{
    if (address.isEmpty() || address.length() > 2048)
        return false;

    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c <= 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || juce::CharacterFunctions::isWhitespace (c) || c == '"' || c == '\'' || c == '`' || c == '\\')
            return false;
    }

    const auto scheme = getScheme (address);

    if (scheme != "http" && scheme != "https")
        return false;

    const auto host = getHost (address);

    if (host.isEmpty() || host == "[]")
        return false;

    // getHost has already lowered the case, so capitals pass. Underscores, percent signs and
    // non-ASCII letters do not; an international name must come in its "xn--" form.
    return host.startsWithChar ('[') ? host.containsOnly ("[]:.0123456789abcdef")
                                     : host.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789.-");
}

bool OnlineUtils::isLoopbackAddress (const juce::String& address)
{
    const auto host = getHost (address);
    // Only these two spellings count, with any port and either scheme; "[::1]" does not.
    return isWebAddress (address) && (host == "127.0.0.1" || host == "localhost");
}

bool OnlineUtils::isDocumentAddress (const juce::String& address)
{
    if (! isWebAddress (address))
        return false;

    // Plain http is accepted only for a loopback address while the site origin is overridden.
    return getScheme (address) == "https" || (isSiteOverridden() && isLoopbackAddress (address));
}

bool OnlineUtils::openAddress (const juce::String& address)
{
    return isWebAddress (address) && platform::openAddressInBrowser (address);
}

bool OnlineUtils::openDocumentAddress (const juce::String& address)
{
    return isDocumentAddress (address) && platform::openAddressInBrowser (address);
}

//==============================================================================
bool OnlineUtils::isSiteOverridden()
{
    const auto origin = juce::SystemStats::getEnvironmentVariable ("VERKANO_SITE_ORIGIN", {});
    // Any other value is ignored, and getSiteOrigin then uses the built-in website.
    return origin.isNotEmpty() && isLoopbackAddress (origin);
}

juce::String OnlineUtils::getSiteOrigin()
{
    auto origin = isSiteOverridden() ? juce::SystemStats::getEnvironmentVariable ("VERKANO_SITE_ORIGIN", {})
                                     : juce::String (JucePlugin_ManufacturerWebsite);

    // Lets a path that starts with "/" be appended without doubling the slash.
    while (origin.endsWithChar ('/'))
        origin = origin.dropLastCharacters (1);

    return origin;
}

juce::String OnlineUtils::getSiteDomain()
{
    return getHost (getSiteOrigin());
}

juce::String OnlineUtils::withScheme (const juce::String& address, const juce::String& scheme)
{
    // An address without "://" loses all its text here and leaves just the scheme and "://".
    return scheme + "://" + address.fromFirstOccurrenceOf ("://", false, false);
}

juce::StringArray OnlineUtils::getProbeUrls()
{
    const auto overridden = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("VERKANO_PROBE_URLS", {}),
                                                           ",", {});
    // All or nothing: one address that is not loopback discards the whole list, and an unset
    // variable starts as false.
    bool allLoopback = ! overridden.isEmpty();

    for (const auto& address : overridden)
        allLoopback = allLoopback && isLoopbackAddress (address.trim());

    if (allLoopback)
    {
        juce::StringArray trimmed;

        for (const auto& address : overridden)
            trimmed.add (address.trim());

        return trimmed;
    }

    return juce::StringArray (probeSites, (int) std::size (probeSites));
}

bool OnlineUtils::isInternetAvailable()
{
    // Tried one after another on the calling thread, so four silent sites at 2000 ms each can
    // block for about eight seconds.
    for (const auto& address : getProbeUrls())
        if (canConnectToUrl (address))
            return true;

    return false;
}

bool OnlineUtils::canConnectToUrl (const juce::String& address)
{
    FetchOptions options;
    options.connectionTimeoutMs = 2000;
    options.maxRedirects = 5;
    options.readBody = false;

    Request request;
    return fetch (address, options, request).connected();
}

//==============================================================================
int OnlineUtils::getJsonDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    bool inString = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (c == '\\')
            {
                // Steps over the escaped character, so that an escaped quote does not end the
                // string. If the text ends after the backslash, the loop must stop here, before
                // its own increment moves past the terminator.
                if ((++p).isEmpty())
                    break;
            }
            else if (c == '"')
            {
                inString = false;
            }
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            deepest = juce::jmax (deepest, ++depth);
        }
        else if (c == ']' || c == '}')
        {
            // Held at 0 so that stray closing brackets cannot hide later nesting: "]][[" counts as
            // 2, not 0.
            depth = juce::jmax (0, depth - 1);
        }
    }

    return deepest;
}

juce::var OnlineUtils::parseJson (const juce::String& text)
{
    // Counted before parsing, because JUCE's parser recurses once per level. Text nested too
    // deeply and text that does not parse both give a void var.
    if (getJsonDepth (text) > maxJsonDepth)
        return {};

    juce::var parsed;
    return juce::JSON::parse (text, parsed).wasOk() ? parsed : juce::var();
}

} // namespace cmn
