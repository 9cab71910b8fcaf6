/*
 * Prepares the process environment in its constructor, home first and display second, and stops at
 * the first failure with the reason in error.
 */
#include "benchmarks/BenchmarkHostEnvironment.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace copperhaze::benchmarks
{

BenchmarkHostEnvironment::BenchmarkHostEnvironment()
{
    char homeTemplate[] = "/tmp/copperhaze-benchmark-home-XXXXXX";

    if (mkdtemp (homeTemplate) == nullptr)
    {
        error = "no temporary home";
        return;
    }

    home = homeTemplate;
    juce::File (home).getChildFile ("Documents").createDirectory();
    setenv ("HOME", homeTemplate, 1);

    // These would take precedence over HOME and lead back to the user's own folders.
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR" })
        unsetenv (name);

    if (server.start (1280, 1024, error))
        XInitThreads();
}

BenchmarkHostEnvironment::~BenchmarkHostEnvironment()
{
    // Still empty when mkdtemp failed, and then there is nothing to delete.
    if (! home.empty())
        juce::File (home).deleteRecursively();
}

} // namespace copperhaze::benchmarks
