// The launcher tests' own X server (the programs they start open their windows there) and
// JUCE's message manager for the in-process alert tests.
#include "tests/common/PrivateXServer.h"
#include "tests/common/TestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
class LauncherTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        std::string error;

        if (! server.start (800, 600, error))
        {
            std::fprintf (stderr, "Cannot start a private X server: %s\n", error.c_str());
            std::abort();
        }

        juce::initialiseJuce_GUI();
    }

    void TearDown() override
    {
        juce::shutdownJuce_GUI();
        server.stop();
    }

private:
    copperhaze::test::PrivateXServer server;
};
}

testing::Environment* copperhaze::test::createEnvironment()
{
    return new LauncherTestEnvironment();
}
