#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

static bool readOpenRegularFile (int fd, juce::int64 maxSize, juce::MemoryBlock& data)
{
    struct stat info
    {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > maxSize)
        return false;

    // Room for the size fstat reported and one byte more, where the end of the file shows as a
    // short read: files are read by the hundred and are mostly far below the limit. One that
    // grew since is read on in larger steps up to one byte more than allowed, so that it shows
    // up as too large.
    const auto limit = (size_t) maxSize + 1;
    data.setSize (juce::jmin ((size_t) info.st_size + 1, limit));
    size_t total = 0;

    for (;;)
    {
        if (total == data.getSize())
            data.setSize (juce::jmin (data.getSize() * 2, limit));

        const auto n = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            data.setSize (total);
            return n == 0;
        }

        total += (size_t) n;

        if (total > (size_t) maxSize)
            return false;
    }
}

bool readRegularFile (const juce::File& file, juce::int64 maxSize, juce::MemoryBlock& data)
{
    data.reset();

    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info
    {};

    // Looked at before opening, so that no device is ever opened; then checked again on the
    // open descriptor, in case the entry was replaced in between. O_NONBLOCK keeps a FIFO from
    // stalling the open.
    if (maxSize < 0 || ::stat (path, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > maxSize)
        return false;

    const int fd = ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return false;

    const bool ok = readOpenRegularFile (fd, maxSize, data);
    ::close (fd);

    if (! ok)
        data.reset();

    return ok;
}

} // namespace platform
