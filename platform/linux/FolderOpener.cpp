#include "platform/FolderOpener.h"

#include <cerrno>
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

static void closeInheritedDescriptors()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    ::close_range (3, ~0u, 0);
#endif
}

bool openFolderInFileBrowser (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    const auto opener = findOnPath ("xdg-open");

    if (opener.isEmpty())
        return false;

    // Everything the children need is made before forking: between fork and exec only
    // async-signal-safe calls are allowed in a process that runs other threads.
    const std::string openerPath = opener.toStdString();
    const std::string folderPath = folder.getFullPathName().toStdString();
    char* const argv[] = { const_cast<char*> ("xdg-open"), const_cast<char*> (folderPath.c_str()), nullptr };

    // Two forks: the middle process ends at once and is reaped here, so the opener becomes the
    // init process's child and nobody has to wait for it, however long it runs.
    const pid_t middle = ::fork();

    if (middle < 0)
        return false;

    if (middle == 0)
    {
        ::setsid();
        const pid_t opener_pid = ::fork();

        if (opener_pid == 0)
        {
            closeInheritedDescriptors();
            ::execve (openerPath.c_str(), argv, environ);
            ::_exit (127);
        }

        ::_exit (opener_pid < 0 ? 1 : 0);
    }

    int status = 0;

    while (::waitpid (middle, &status, 0) < 0 && errno == EINTR)
    {
    }

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

} // namespace platform
