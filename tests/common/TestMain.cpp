// Shared main of the test programs: points HOME (and the XDG folders derived from it) at a fresh
// temporary folder before anything reads them, runs the tests, and removes the folder.
// Windows finds the user's folders through the shell, not the environment: there the Documents
// and AppData folders are redirected instead (WineUserFolders).
#include <gtest/gtest.h>

#include "tests/common/TestEnvironment.h"

#ifdef _WIN32

#include "tests/common/WineUserFolders.h"

int main (int argc, char** argv)
{
    copperhaze::test::WineUserFolders userFolders;

    if (! userFolders.isReady())
        return 2;

    testing::InitGoogleTest (&argc, argv);
    testing::AddGlobalTestEnvironment (copperhaze::test::createEnvironment());
    return RUN_ALL_TESTS();
}

#else

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
std::string makeTemporaryFolder (const char* prefix)
{
    auto pattern = (std::filesystem::temp_directory_path() / (std::string (prefix) + "-XXXXXX")).string();
    if (mkdtemp (pattern.data()) == nullptr)
        return {};
    return pattern;
}
}

int main (int argc, char** argv)
{
    const auto home = makeTemporaryFolder ("copperhaze-home");
    // Desktop services started under the tests (GLib's settings backend, which JUCE's theme query
    // loads) keep their runtime files here; without it they fall back to HOME/.cache, which the
    // tests watch for what the plug-in writes.
    const auto runtime = makeTemporaryFolder ("copperhaze-run");

    if (home.empty() || runtime.empty())
        return 2;

    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR" })
        unsetenv (name);

    testing::InitGoogleTest (&argc, argv);
    testing::AddGlobalTestEnvironment (copperhaze::test::createEnvironment());
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    std::filesystem::remove_all (runtime, ignored);
    return result;
}

#endif
