#include "platform/FolderOpener.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform
{

/** The first executable named name in the folders of PATH, or an empty string. */
static juce::String findOnPath (const juce::String& name)
{
    const auto* path = ::getenv ("PATH");

    if (path == nullptr)
        return {};

    for (const auto& folder : juce::StringArray::fromTokens (juce::String::fromUTF8 (path), ":", {}))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue; // a relative PATH entry would depend on the host's working folder

        const auto candidate = juce::File (folder).getChildFile (name);

        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }

    return {};
}

/** Closes every descriptor from 3 up except keep: the opener inherits none of the host's. */
static void closeInheritedDescriptors (int keep)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    if (keep > 3)
        ::close_range (3, (unsigned int) keep - 1, 0);

    ::close_range ((unsigned int) keep + 1, ~0u, 0);
#else
    juce::ignoreUnused (keep);
#endif
}

/** Starts xdg-open with argument as its one argument; true once the exec succeeded. */
static bool startOpener (const juce::String& argument)
{
    const auto opener = findOnPath ("xdg-open");

    if (opener.isEmpty())
        return false;

    // Everything the children need is made before forking: between fork and exec only
    // async-signal-safe calls are allowed in a process that runs other threads.
    const std::string openerPath = opener.toStdString();
    const std::string argumentText = argument.toStdString();
    char* const argv[] = { const_cast<char*> ("xdg-open"), const_cast<char*> (argumentText.c_str()), nullptr };

    // The opener writes errno here when its exec fails; a successful exec closes the pipe
    // (close-on-exec), so an empty read means xdg-open is running.
    int report[2];

    if (::pipe2 (report, O_CLOEXEC) != 0)
        return false;

    // Two forks: the middle process ends at once and is reaped here, so the opener becomes the
    // init process's child and nobody has to wait for it, however long it runs.
    const pid_t middle = ::fork();

    if (middle < 0)
    {
        ::close (report[0]);
        ::close (report[1]);
        return false;
    }

    if (middle == 0)
    {
        ::setsid();
        const pid_t openerPid = ::fork();

        if (openerPid == 0)
        {
            closeInheritedDescriptors (report[1]);
            ::execve (openerPath.c_str(), argv, environ);
            const int error = errno;
            [[maybe_unused]] const auto written = ::write (report[1], &error, sizeof (error));
            ::_exit (127);
        }

        ::_exit (openerPid < 0 ? 1 : 0);
    }

    ::close (report[1]);
    int status = 0;

    while (::waitpid (middle, &status, 0) < 0 && errno == EINTR)
    {
    }

    bool started = false;

    if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
    {
        int error = 0;
        ssize_t got = 0;

        while ((got = ::read (report[0], &error, sizeof (error))) < 0 && errno == EINTR)
        {
        }

        started = (got == 0);
    }

    ::close (report[0]);
    return started;
}

bool openFolderInFileBrowser (const juce::File& folder)
{
    return folder.isDirectory() && startOpener (folder.getFullPathName());
}

bool openAddressInBrowser (const juce::String& checkedAddress)
{
    return checkedAddress.isNotEmpty() && startOpener (checkedAddress);
}

} // namespace platform
