// No heap allocation on the audio thread once a plug-in is prepared. The program counts every
// allocation made on the processing thread, and apart those made while the plug-in's code is on
// the stack, so that the plug-in is judged on its own allocations.
#include <gtest/gtest.h>

#include <iostream>

#include <pluginterfaces/vst2.x/aeffectx.h>

#include "tests/host/AllocationCounter.h"
#include "tests/host/PluginHost.h"

using namespace copperhaze::test;

namespace
{
t_fstPtrInt stubHostCallback (AEffect*, int opcode, int, t_fstPtrInt, void* const, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

/** The plug-in's binary, as it shows in the loaded libraries' file names. */
std::string binaryName (PluginFormat format)
{
    return PluginHost::getBuiltBinary (format).getFileName().toStdString();
}
}

TEST (AllocationCounter, SeesAllocationsOfThisProgramAndOfTheLoadedPlugin)
{
    if (! allocations::isCountingAvailable())
        GTEST_SKIP() << "allocations cannot be counted here (glibc needed, no memory checker)";

    const auto pluginName = binaryName (PluginFormat::vst2);

    allocations::beginCounting (pluginName.c_str());
    auto owned = std::make_unique<std::vector<int>> (100);
    const auto own = allocations::endCounting();
    EXPECT_GE (own.total, 2u);
    EXPECT_EQ (own.fromLibrary, 0u);

    // Inside the plug-in: a block longer than the one announced makes its processBlock resize
    // its buffers. The raw entry point is used so that no host code runs in between.
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (PluginHost::getBuiltBinary (PluginFormat::vst2).getFullPathName()));
    auto entryPoint = (AEffect * (*) (audioMasterCallback)) library.getFunction ("VSTPluginMain");
    ASSERT_NE (entryPoint, nullptr);
    auto* effect = entryPoint (stubHostCallback);
    ASSERT_NE (effect, nullptr);

    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher (effect, effSetBlockSize, 0, 64, nullptr, 0.0f);
    effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::vector<float> left (4096, 0.25f), right (4096, -0.25f);
    float* channels[] = { left.data(), right.data() };

    allocations::beginCounting (pluginName.c_str());
    effect->processReplacing (effect, channels, channels, 64);
    const auto steady = allocations::endCounting();

    allocations::beginCounting (pluginName.c_str());
    effect->processReplacing (effect, channels, channels, 4096);
    const auto grown = allocations::endCounting();

    effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);

    EXPECT_EQ (steady.total, 0u);
    EXPECT_GT (grown.fromLibrary, 0u);
    EXPECT_EQ (grown.fromLibrary, grown.total);
}

class AllocationTest : public testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        if (! allocations::isCountingAvailable())
            GTEST_SKIP() << "allocations cannot be counted here (glibc needed, no memory checker)";

        pluginName = binaryName (GetParam());
        plugin = host.loadPrepared (GetParam(), sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);
    }

    /** Processes blocks of noise with the counter running around each processBlock call. */
    allocations::Counts countWhileProcessing (int numBlocks, const std::function<void (int)>& beforeBlock = {})
    {
        const auto noise = makeNoise (blockSize, 0.5f, 11);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);

        allocations::Counts sum;

        for (int i = 0; i < numBlocks; ++i)
        {
            block.makeCopyOf (noise, true);

            if (beforeBlock)
                beforeBlock (i);

            allocations::beginCounting (pluginName.c_str());
            plugin->processBlock (block, midi);
            const auto counts = allocations::endCounting();

            sum.total += counts.total;
            sum.fromLibrary += counts.fromLibrary;
        }

        return sum;
    }

    PluginHost host;
    std::string pluginName;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (AllocationTest, ProcessBlockAllocatesNothingOncePrepared)
{
    // The first blocks after preparing, the fade-in included.
    EXPECT_EQ (countWhileProcessing (16).fromLibrary, 0u);

    // Parameters moved by the host: their ramps run inside the counted blocks.
    setParameter (*plugin, "Drive", 0.8f);
    setParameter (*plugin, "ExtraHeat", 0.3f);
    setParameter (*plugin, "Warmth", 0.2f);
    setParameter (*plugin, "Input", 0.9f);
    countWhileProcessing (1);
    pumpMessages (50);

    const auto counts = countWhileProcessing (64);
    EXPECT_EQ (counts.fromLibrary, 0u);
    EXPECT_EQ (counts.total, 0u); // the host's side too, in steady processing
}

TEST_P (AllocationTest, BypassCrossfadeAllocatesNothing)
{
    countWhileProcessing (16);
    pumpMessages (20);

    // The host switches bypass between blocks; the crossfades run inside the counted blocks.
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    const auto counts = countWhileProcessing (48, [&] (int block) {
        if (block == 0)
            bypass->setValue (1.0f);
        if (block == 24)
            bypass->setValue (0.0f);
    });

    EXPECT_EQ (counts.fromLibrary, 0u);
}

TEST_P (AllocationTest, ReleasingAndPreparingAgainKeepsProcessingFreeOfAllocations)
{
    countWhileProcessing (4);
    plugin->releaseResources();
    plugin->prepareToPlay (sampleRate, blockSize);

    EXPECT_EQ (countWhileProcessing (32).fromLibrary, 0u);
}

//==============================================================================
namespace
{
/** What a host automates: every parameter in turn, to values that differ each time. */
struct AutomationPoint
{
    const char* name;
    float value;
};

AutomationPoint automationPoint (int index)
{
    static const char* const names[] = { "Drive", "Warmth", "ExtraHeat", "Level", "Input", "Output", "Bypass" };
    const auto* name = names[index % 7];
    const auto step = (float) ((index * 37) % 101) / 100.0f;
    return { name, juce::String (name) == "Bypass" ? (float) ((index / 7) % 2) : step };
}

/** A thread of its own standing for the host's audio thread: in a plug-in the message thread
    may be the host's main thread, and only a block processed elsewhere shows what the audio
    thread does. The blocks run one at a time, each when the test asks for it. */
class OnRequestAudioThread : private juce::Thread
{
public:
    OnRequestAudioThread() : juce::Thread ("test audio") { startThread(); }
    ~OnRequestAudioThread() override
    {
        signalThreadShouldExit();
        requested.signal();
        stopThread (10000);
    }

    /** Runs the job on the audio thread and waits for it. */
    void runBlock (std::function<void()> jobToRun)
    {
        job = std::move (jobToRun);
        requested.signal();
        done.wait();
    }

private:
    void run() override
    {
        for (;;)
        {
            requested.wait();

            if (threadShouldExit())
                return;

            job();
            done.signal();
        }
    }

    std::function<void()> job;
    juce::WaitableEvent requested, done;
};
}

TEST_P (AllocationTest, BlocksCarryingHostAutomationAllocateNothing)
{
    // Every block is counted: those in which the host's changes arrive most of all. 200 blocks,
    // one change each, first set between the blocks on the host's message thread, then inside
    // them on the audio thread (VST2: setParameter during processing; VST3: the change travels
    // in the block's own process data).
    constexpr int numBlocks = 200;
    const auto noise = makeNoise (blockSize, 0.5f, 11);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    OnRequestAudioThread audioThread;

    allocations::Counts between, inside;

    auto countBlock = [&] (allocations::Counts& sum, const std::function<void()>& automate) {
        audioThread.runBlock ([&] {
            block.makeCopyOf (noise, true);
            allocations::beginCounting (pluginName.c_str());

            if (automate)
                automate();

            plugin->processBlock (block, midi);
            const auto counts = allocations::endCounting();
            sum.total += counts.total;
            sum.fromLibrary += counts.fromLibrary;
        });
    };

    // The first blocks on this thread, the fade-in included.
    allocations::Counts first;
    for (int i = 0; i < 4; ++i)
        countBlock (first, {});

    for (int i = 0; i < numBlocks; ++i)
    {
        const auto point = automationPoint (i);
        setParameter (*plugin, point.name, point.value);
        pumpMessages (1);
        countBlock (between, {});
    }

    for (int i = 0; i < numBlocks; ++i)
    {
        const auto point = automationPoint (i + 3);
        auto* parameter = findParameter (*plugin, point.name);
        ASSERT_NE (parameter, nullptr) << point.name;
        countBlock (inside, [parameter, value = point.value] { parameter->setValue (value); });

        if (i % 20 == 0)
            pumpMessages (1);
    }

    std::cout << toString (GetParam()) << ": allocations on the audio thread (plug-in / all): first blocks "
              << first.fromLibrary << " / " << first.total << ", automation between blocks " << between.fromLibrary
              << " / " << between.total << ", inside blocks " << inside.fromLibrary << " / " << inside.total << std::endl;

    EXPECT_EQ (first.fromLibrary, 0u);
    EXPECT_EQ (between.fromLibrary, 0u);
    EXPECT_EQ (inside.fromLibrary, 0u);
    EXPECT_EQ (between.total, 0u);
    EXPECT_EQ (inside.total, 0u);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, AllocationTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          formatTestName);
