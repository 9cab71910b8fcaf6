/*
 * Stands in front of the C library's socket, connect and getaddrinfo, noting internet use as lines
 * of text before handing each call on unchanged. The three replacements write through record into
 * one process-wide list, and NetworkActivity reads that list under the same mutex, since calls may
 * come from several threads.
 */
#include "tests/host/NetworkActivity.h"

#if JUCE_LINUX

#include "tests/host/Interposition.h"

#include <arpa/inet.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace
{
std::mutex& getLock()
{
    // Built on first use, so a call made while other globals are still being initialised finds a
    // working mutex.
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& getRecorded()
{
    static std::vector<std::string> recorded;
    return recorded;
}

void record (std::string call)
{
    // The lock is released on return, before the real function runs, so a connect that blocks
    // holds up no other thread.
    const std::lock_guard<std::mutex> guard (getLock());
    getRecorded().push_back (std::move (call));
}

bool isInternet (int family) { return family == AF_INET || family == AF_INET6; }
}

extern "C"
{
    int socket (int domain, int type, int protocol)
    {
        static std::atomic<int (*) (int, int, int)> real { nullptr };

        // Other families, such as Unix domain sockets, are forwarded without being recorded.
        if (isInternet (domain))
            record (domain == AF_INET ? "socket AF_INET" : "socket AF_INET6");

        return copperhaze::test::interposition::next (real, "socket") (domain, type, protocol);
    }

    int connect (int fd, const struct sockaddr* address, socklen_t length)
    {
        static std::atomic<int (*) (int, const struct sockaddr*, socklen_t)> real { nullptr };

        if (address != nullptr && isInternet (address->sa_family))
        {
            char text[INET6_ADDRSTRLEN] = {};
            // The address bytes sit at different offsets in the two structures, so the family
            // picks the cast.
            const void* where = address->sa_family == AF_INET
                                    ? (const void*) &reinterpret_cast<const sockaddr_in*> (address)->sin_addr
                                    : (const void*) &reinterpret_cast<const sockaddr_in6*> (address)->sin6_addr;
            inet_ntop (address->sa_family, where, text, sizeof (text));
            record (std::string ("connect ") + text);
        }

        return copperhaze::test::interposition::next (real, "connect") (fd, address, length);
    }

    int getaddrinfo (const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result)
    {
        static std::atomic<int (*) (const char*, const char*, const struct addrinfo*, struct addrinfo**)> real { nullptr };
        // Either argument may be null, and a std::string must not be built from a null pointer.
        record (std::string ("getaddrinfo ") + (node != nullptr ? node : "") + " " + (service != nullptr ? service : ""));
        return copperhaze::test::interposition::next (real, "getaddrinfo") (node, service, hints, result);
    }
}

namespace copperhaze::test
{

int NetworkActivity::getCount()
{
    const std::lock_guard<std::mutex> guard (getLock());
    return (int) getRecorded().size();
}

juce::StringArray NetworkActivity::getCalls()
{
    const std::lock_guard<std::mutex> guard (getLock());
    juce::StringArray calls;

    for (auto& call : getRecorded())
        calls.add (call);

    return calls;
}

} // namespace copperhaze::test

#endif
