#pragma once

// Shared by the fuzz targets: a processor with the product's parameter layout but no effect
// of its own, JUCE set up once, a private home folder, and the message loop run on demand
// (tests/common).

#include "tests/common/MessageLoop.h"
#include "tests/common/MinimalFrameProcessor.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace copperhaze::fuzz
{

/** Stops the run with a crash report when a promise of the code under test is broken. */
inline void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}

/** The frame's processor with the effect's four parameters (ids, ranges and steps as the effect
    has them) and nothing else: what the state code sees is the same, and the fuzz build needs
    none of the effect's sources. */
class FuzzProcessor : public test::MinimalFrameProcessor
{
public:
    FuzzProcessor() : MinimalFrameProcessor (&addPlainEffectParameters) {}
};

/** Every parameter holds a finite value within its normalised range. */
inline void requireSaneParameters (cmn::PluginProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        require (std::isfinite (value) && value >= 0.0f && value <= 1.0f);
    }
}

using test::runPendingMessages;

/** Points HOME at a fresh folder (removed at exit) and starts JUCE's message manager. */
inline void setUpFuzzEnvironment()
{
    static std::string home = (std::filesystem::temp_directory_path() / "copperhaze-fuzz-XXXXXX").string();

    if (mkdtemp (home.data()) == nullptr)
        std::abort();

    setenv ("HOME", home.c_str(), 1);
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        unsetenv (name);

    std::atexit ([] {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    });

    juce::initialiseJuce_GUI();
    juce::MessageManager::getInstance();
}

} // namespace copperhaze::fuzz
