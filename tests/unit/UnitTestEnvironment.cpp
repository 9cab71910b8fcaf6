#include "tests/common/TestEnvironment.h"

#include <juce_events/juce_events.h>

namespace
{
/** JUCE's message manager for the whole test program, created on the main thread. */
class UnitTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        juce::initialiseJuce_GUI();
        juce::MessageManager::getInstance();
    }
    void TearDown() override { juce::shutdownJuce_GUI(); }
};
}

testing::Environment* copperhaze::test::createEnvironment()
{
    return new UnitTestEnvironment();
}
