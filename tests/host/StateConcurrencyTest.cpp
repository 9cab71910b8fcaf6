// The plug-in's state saved and restored on a host's worker thread while the audio thread
// processes and the host's message thread automates, through the built VST3 and VST2; the
// two-state parameter as a host sets it; restored and automated values heard without a message
// loop.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <thread>

#include "tests/host/PluginHost.h"

using namespace copperhaze::test;

namespace
{
// Small blocks: many of them meet each state call.
constexpr int smallBlockSize = 64;

juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& plugin, const char* name)
{
    auto* parameter = findParameter (plugin, name);

    if (parameter == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + name);

    return *parameter;
}

/** Whether the last 512 samples of the output are the input's. */
bool isInputAtTheEnd (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = input.getNumSamples() - 512; i < input.getNumSamples(); ++i)
            if (std::abs (output.getSample (channel, i) - input.getSample (channel, i)) > 1.0e-5f)
                return false;

    return true;
}

bool isSilent (const juce::AudioBuffer<float>& buffer, int start = 0)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = start; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (channel, i) != 0.0f)
                return false;

    return true;
}
}

class StateConcurrencyTest : public testing::TestWithParam<PluginFormat>
{};

TEST_P (StateConcurrencyTest, StateRestoredOnAWorkerThreadGivesBackTheSavedValues)
{
    const auto format = GetParam();
    PluginHost host;
    auto plugin = host.loadPrepared (format, sampleRate, smallBlockSize);
    ASSERT_NE (plugin, nullptr);

    // The host's message thread automates these two all the time; the worker checks the others.
    const char* const automated[] = { "Warmth", "Input" };
    const char* const checked[] = { "Bypass", "Output", "Drive", "ExtraHeat", "Level" };

    // A second state to restore in between, so that a VST3 host's own queue of parameter
    // changes plays no part: its values reach the plug-in in the next block, which may well
    // come after the restore.
    auto other = host.loadPrepared (format, sampleRate, smallBlockSize);
    ASSERT_NE (other, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksProcessed { 0 };

    std::thread audioThread ([&] {
        auto noise = makeNoise (smallBlockSize, 0.5f, 3);
        juce::AudioBuffer<float> block (2, smallBlockSize);
        juce::MidiBuffer midi;

        while (! stop)
        {
            block.makeCopyOf (noise, true);
            plugin->processBlock (block, midi);
            ++blocksProcessed;
        }
    });

    // At least minIterations rounds whatever the machine's load (a slow machine takes longer),
    // then up to maxIterations within timeLimitMs; hangLimitMs only ends a run that hangs.
    constexpr int minIterations = 200, maxIterations = 3000;
    constexpr juce::uint32 timeLimitMs = 5000, hangLimitMs = 120000;
    std::atomic<int> iterations { 0 }, mismatches { 0 };
    std::string firstMismatch;

    std::thread worker ([&] {
        juce::Random random (17);
        const auto start = juce::Time::getMillisecondCounter();

        const auto keepGoing = [&] {
            const auto elapsed = juce::Time::getMillisecondCounter() - start;
            return iterations < maxIterations && elapsed < hangLimitMs && (iterations < minIterations || elapsed < timeLimitMs);
        };

        while (keepGoing())
        {
            float before[std::size (checked)];
            for (size_t i = 0; i < std::size (checked); ++i)
                before[i] = parameterNamed (*plugin, checked[i]).getValue();

            const auto saved = getHostState (*plugin);

            // Random values: set directly where the format hands them over at once (VST2), else
            // as another project's state.
            if (format == PluginFormat::vst2)
            {
                for (auto* name : checked)
                    parameterNamed (*plugin, name).setValue (random.nextFloat());
            }
            else
            {
                for (auto* name : checked)
                    parameterNamed (*other, name).setValue (random.nextFloat());

                juce::AudioBuffer<float> block (2, smallBlockSize);
                juce::MidiBuffer midi;
                block.clear();
                other->processBlock (block, midi);
                setHostState (*plugin, getHostState (*other));
            }

            setHostState (*plugin, saved);

            for (size_t i = 0; i < std::size (checked); ++i)
            {
                const auto after = parameterNamed (*plugin, checked[i]).getValue();

                if (std::abs (after - before[i]) > 1.0e-6f && mismatches++ == 0)
                    firstMismatch = std::string (checked[i]) + ": saved " + std::to_string (before[i]) + ", restored " + std::to_string (after);
            }

            ++iterations;
        }

        stop = true;
    });

    // The host's message thread: automation of its own parameters and its event loop, which
    // also carries the plug-in's messages (VST3 on Linux).
    juce::Random random (5);

    while (! stop)
    {
        for (auto* name : automated)
            parameterNamed (*plugin, name).setValueNotifyingHost (random.nextFloat());

        pumpMessages (1);
    }

    worker.join();
    audioThread.join();

    std::cout << toString (format) << ": " << iterations << " save/restore rounds beside "
              << blocksProcessed << " blocks" << std::endl;

    EXPECT_EQ (mismatches, 0) << firstMismatch;
    EXPECT_GE (iterations, minIterations);
    EXPECT_GT (blocksProcessed, 0);

    // Still in working order afterwards.
    juce::AudioBuffer<float> block (2, smallBlockSize);
    juce::MidiBuffer midi;
    block.clear();
    plugin->processBlock (block, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < smallBlockSize; ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (channel, i)));
}

TEST_P (StateConcurrencyTest, TheTwoStateParameterReportsTheValueItActsOn)
{
    // A host may set a two-state parameter to anything in 0..1. The plug-in acts on values above
    // 0.5 as on, and reports, saves and restores exactly what it acts on.
    const auto format = GetParam();
    const struct
    {
        float hostValue;
        float actsOn;
    } cases[] = {
        { 0.0f, 0.0f },
        { 0.3f, 0.0f },
        { 0.5f, 0.0f },
        { 0.7f, 1.0f },
        { 1.0f, 1.0f },
    };

    PluginHost host;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hostValue).toStdString());
        auto plugin = host.loadPrepared (format, sampleRate, 512);
        ASSERT_NE (plugin, nullptr);

        auto& bypass = parameterNamed (*plugin, "Bypass");
        bypass.setValue (c.hostValue);

        // A VST3 plug-in receives the value with the next block; a VST2 one at once, and there
        // the host reads it back from the plug-in.
        const auto input = makeNoise (512 * 20, 0.25f, 9);
        auto output = processInBlocks (*plugin, input, 512);

        if (format == PluginFormat::vst2)
            EXPECT_EQ (bypass.getValue(), c.actsOn);

        // What it acts on: at rest after the crossfade, the output is the input (both gains at
        // 0 dB) when bypassed, and the effect's very different output when not.
        EXPECT_EQ (isInputAtTheEnd (input, output), c.actsOn == 1.0f);

        // What it saves: restored into a fresh instance, the same value, acting the same.
        const auto saved = getHostState (*plugin);
        auto restored = host.loadPrepared (format, sampleRate, 512);
        ASSERT_NE (restored, nullptr);
        setHostState (*restored, saved);
        EXPECT_EQ (parameterNamed (*restored, "Bypass").getValue(), c.actsOn);

        restored->releaseResources();
        restored->prepareToPlay (sampleRate, 512);
        EXPECT_EQ (isInputAtTheEnd (input, processInBlocks (*restored, input, 512)), c.actsOn == 1.0f);

        // And the same state saved again holds the same value.
        setHostState (*plugin, getHostState (*restored));
        EXPECT_EQ (parameterNamed (*plugin, "Bypass").getValue(), c.actsOn);
    }
}

TEST_P (StateConcurrencyTest, RestoredStateIsHeardFromTheFirstSampleWithoutAMessageLoop)
{
    // A host that bounces right after loading a project: restore, prepare, render, and no
    // message loop runs in between. Level 0 and Output 0 give exact silence.
    const auto format = GetParam();
    PluginHost host;

    auto source = host.loadPrepared (format, sampleRate, 512);
    ASSERT_NE (source, nullptr);
    parameterNamed (*source, "Level").setValue (0.0f);
    parameterNamed (*source, "Output").setValue (0.0f);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    block.clear();
    source->processBlock (block, midi);
    const auto project = getHostState (*source);

    auto plugin = host.loadPrepared (format, sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    setHostState (*plugin, project);
    plugin->releaseResources();
    plugin->prepareToPlay (sampleRate, 512);

    const auto input = makeNoise (512 * 40, 0.5f, 4);
    const auto output = processInBlocks (*plugin, input, 512);
    EXPECT_TRUE (isSilent (output));
}

TEST_P (StateConcurrencyTest, AutomationDuringAnOfflineRenderIsHeardWithoutAMessageLoop)
{
    // An offline render on the host's message thread, which therefore runs no events (for a VST3
    // on Linux the plug-in's messages go through that loop): Level automated to 0 at block 10 is
    // heard from that block on, and silence is reached when the 50 ms ramp ends.
    const auto format = GetParam();
    PluginHost host;
    auto plugin = host.loadPrepared (format, sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->setNonRealtime (true);

    auto& level = parameterNamed (*plugin, "Level");
    const auto noise = makeNoise (512, 0.5f, 8);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    constexpr int changeBlock = 10;
    const int rampBlocks = (int) std::ceil (std::floor (sampleRate * 0.05) / 512.0);
    float levelBefore = 0.0f;

    for (int i = 0; i < 40; ++i)
    {
        if (i == changeBlock)
            level.setValue (0.0f);

        block.makeCopyOf (noise, true);
        plugin->processBlock (block, midi);

        if (i > 2 && i < changeBlock)
            EXPECT_FALSE (isSilent (block)) << "block " << i;

        // The same input every block: the ramp shows as a quieter end of the block.
        if (i == changeBlock - 1)
            levelBefore = block.getRMSLevel (0, 384, 128);

        if (i == changeBlock)
            EXPECT_LT (block.getRMSLevel (0, 384, 128), 0.9f * levelBefore) << "the ramp starts in this block";

        if (i >= changeBlock + rampBlocks)
            EXPECT_TRUE (isSilent (block)) << "block " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, StateConcurrencyTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          formatTestName);
