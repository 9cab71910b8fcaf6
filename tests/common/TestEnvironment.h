#pragma once

#include <gtest/gtest.h>

namespace copperhaze::test
{
/** Each test program supplies its own environment (JUCE initialisation and the like). */
testing::Environment* createEnvironment();
}
