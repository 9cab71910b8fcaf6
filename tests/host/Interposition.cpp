/*
 * Finds the next definition of a function the program replaces, and searches the calling thread's
 * stack for code from a library by file name.
 */
#include "tests/host/Interposition.h"

#if defined(__linux__) && defined(__GLIBC__)

#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>

namespace copperhaze::test::interposition
{

void* findNext (const char* name) noexcept
{
    return dlsym (RTLD_NEXT, name);
}

bool isLibraryOnTheStack (const char* libraryNamePart) noexcept
{
    void* frames[96];
    const int numFrames = backtrace (frames, 96);

    for (int i = 0; i < numFrames; ++i)
    {
        Dl_info info;

        // An address outside every loaded object makes dladdr return 0, and that frame is skipped.
        if (dladdr (frames[i], &info) != 0 && info.dli_fname != nullptr && std::strstr (info.dli_fname, libraryNamePart) != nullptr)
            return true;
    }

    return false;
}

void prepareStackWalks() noexcept
{
    void* frames[4];
    backtrace (frames, 4);
}

} // namespace copperhaze::test::interposition

#endif
