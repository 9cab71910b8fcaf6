#include "tests/common/TestEnvironment.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

namespace
{
#if JUCE_LINUX
// A console program gets no X error handler from JUCE; without one, a harmless X error
// raised while a plug-in window is created or destroyed would end the whole test program.
int ignoreXError (Display*, XErrorEvent*) { return 0; }
#endif

class HostTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
#if JUCE_LINUX
        XInitThreads();
        XSetErrorHandler (ignoreXError);
#endif
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        initialiser.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
}

testing::Environment* copperhaze::test::createEnvironment()
{
    return new HostTestEnvironment();
}
