// The frame's processing path around the effect, through the built plug-ins: bypass crossfade,
// input and output gain, fade-in after preparing, and robustness against broken values.
// Level 0 silences the effect, so the processed path is exact silence and only the frame (dry
// copy, crossfade, gains) shapes what comes out; the effect's own numbers are tested elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/common/FrameGainLaw.h"
#include "tests/host/PluginHost.h"

using namespace copperhaze::test;

namespace
{
constexpr int bypassRampLength = 3600; // floor (48000 × 0.075)

/** Wet amounts of a linear ramp as JUCE's smoothed value hands them out, one per sample. */
std::vector<float> linearRamp (float from, float to, int steps, int count)
{
    std::vector<float> values;
    float current = from;
    const float step = (to - from) / (float) steps;
    int countdown = steps;

    for (int i = 0; i < count; ++i)
    {
        if (countdown > 0)
            current = --countdown == 0 ? to : current + step;

        values.push_back (current);
    }

    return values;
}

const double unityGain = gainOfPosition (std::exp (-0.3f));

class ProcessingPathTest : public testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        plugin = host.loadPrepared (GetParam(), sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);
    }

    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input)
    {
        return processInBlocks (*plugin, input, blockSize);
    }

    /** Sets Level to 0 and processes until the effect has faded in and the level ramp has
        ended: from then on the effect's output is exact silence. */
    void silenceEffect()
    {
        setParameter (*plugin, "Level", 0.0f);
        const auto noise = makeNoise (blockSize, 0.5f, 1);
        ASSERT_TRUE (eventually ([&] { return run (noise).getMagnitude (0, blockSize) == 0.0f; }))
            << "Level 0 never silenced the output";
    }

    /** Checks out = (1 - wet) × in × gains sample by sample, wet from the given ramp. */
    static void expectCrossfade (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out,
                                 const std::vector<float>& wet, int from, int to)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = from; i < to; ++i)
            {
                const double expected = (1.0 - (double) wet[(size_t) i]) * in.getSample (channel, i) * unityGain * unityGain;
                ASSERT_NEAR (out.getSample (channel, i), expected, 1.0e-6) << "channel " << channel << ", sample " << i;
            }
    }

    static void expectDry (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int from, int to)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = from; i < to; ++i)
                ASSERT_NEAR (out.getSample (channel, i), in.getSample (channel, i) * unityGain * unityGain, 1.0e-6)
                    << "channel " << channel << ", sample " << i;
    }

    /** A 4096-sample run with the silenced effect coming in: the first block dry, then the
        effect blended in over the bypass ramp, then its silence alone. */
    static void expectSilentEffectFadingIn (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out)
    {
        expectDry (in, out, 0, blockSize);
        expectCrossfade (in, out, linearRamp (0.0f, 1.0f, bypassRampLength, 4096), blockSize, 4096);
        EXPECT_EQ (out.getMagnitude (bypassRampLength, 4096 - bypassRampLength), 0.0f);
    }

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
}

TEST_P (ProcessingPathTest, BypassOnMovesFromProcessedToDryOverExactly3600Samples)
{
    silenceEffect();

    setParameter (*plugin, "Bypass", 1.0f);
    const auto in = makeNoise (4096, 0.5f, 2);
    const auto out = run (in);

    // The wet amount falls from 1 by 1/3600 per sample and reaches 0 at sample 3599; the
    // processed part is silence, so what is heard is the rising dry share.
    expectCrossfade (in, out, linearRamp (1.0f, 0.0f, bypassRampLength, 4096), 0, 4096);
    expectDry (in, out, bypassRampLength - 1, 4096);
    EXPECT_GT (std::abs (out.getSample (0, bypassRampLength - 2) - in.getSample (0, bypassRampLength - 2)), 1.0e-6f);
}

TEST_P (ProcessingPathTest, BypassOffKeepsTheFirstBlockDryAndBlendsTheEffectInFromTheNext)
{
    silenceEffect();
    setParameter (*plugin, "Bypass", 1.0f);
    run (makeNoise (4096, 0.5f, 3));

    setParameter (*plugin, "Bypass", 0.0f);
    const auto in = makeNoise (4096, 0.5f, 4);
    const auto out = run (in);

    // The first block still takes the bypassed branch while the wet amount rises; from the
    // second block on the (silent) effect runs and is blended in from where the ramp stands.
    expectSilentEffectFadingIn (in, out);
}

TEST_P (ProcessingPathTest, AfterPreparingTheEffectFadesInFromDry)
{
    silenceEffect();

    plugin->releaseResources();
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto in = makeNoise (4096, 0.5f, 5);
    const auto out = run (in);

    expectSilentEffectFadingIn (in, out);
}

TEST_P (ProcessingPathTest, BypassedOutputIsTheInputTimesBothGains)
{
    setParameter (*plugin, "Bypass", 1.0f);
    run (makeNoise (4096, 0.5f, 6));

    const struct
    {
        float input, output;
    } cases[] = {
        { std::exp (-0.3f), std::exp (-0.3f) }, // 0 dB both
        { 1.0f, std::exp (-0.3f) },             // +6 dB in
        { std::exp (-0.3f), 1.0f },             // +6 dB out
        { std::exp (-0.8f), 0.5f },             // -10 dB in, about -7.86 dB out
        { 0.0051f, 1.0f },                      // just above the -100 dB floor: -99.6 dB in
        { 0.0049f, std::exp (-0.3f) },          // below e^-5.3: silence
        { std::exp (-0.3f), 0.0f },             // silence
    };

    const auto in = makeNoise (blockSize, 0.5f, 7);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input, 7) + " / " + juce::String (c.output, 7));
        setParameter (*plugin, "Input", c.input);
        setParameter (*plugin, "Output", c.output);

        const double gain = gainOfPosition (c.input) * gainOfPosition (c.output);
        double worst = 0.0;

        const bool reached = eventually ([&] {
            const auto out = run (in);
            worst = 0.0;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    worst = std::max (worst, std::abs (out.getSample (channel, i) - gain * in.getSample (channel, i)));

            return gain == 0.0 ? worst == 0.0 : worst <= 1.0e-5 * gain;
        });

        EXPECT_TRUE (reached) << "expected gain " << gain << ", worst deviation " << worst;
    }
}

TEST_P (ProcessingPathTest, OutputGainScalesTheEffectsOutput)
{
    // A second instance with the output at +6 dB, fed the same blocks in lockstep.
    auto louder = host.loadPrepared (GetParam(), sampleRate, blockSize);
    ASSERT_NE (louder, nullptr);
    setParameter (*louder, "Output", 1.0f);

    const double gain = gainOfPosition (1.0f); // +6 dB
    int block = 0;
    double worst = 0.0, peak = 0.0;

    const bool reached = eventually ([&] {
        const auto in = makeNoise (blockSize, 0.5f, 100 + block++);
        const auto a = processInBlocks (*plugin, in, blockSize);
        const auto b = processInBlocks (*louder, in, blockSize);
        worst = 0.0;
        peak = a.getMagnitude (0, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                worst = std::max (worst, std::abs (b.getSample (channel, i) - gain * a.getSample (channel, i)));

        // Only the dither of the two instances differs.
        return block > 16 && peak > 0.01 && worst <= 1.0e-5 * peak;
    });

    EXPECT_TRUE (reached) << "worst deviation " << worst << " at peak " << peak;
}

TEST_P (ProcessingPathTest, BrokenParameterValuesNeverReachTheOutput)
{
    const float broken[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), -1.0f, 2.0f, 1.0e30f };
    const auto in = makeNoise (4 * blockSize, 0.9f, 8);

    for (auto value : broken)
    {
        SCOPED_TRACE (value);

        for (auto* parameter : plugin->getParameters())
            parameter->setValueNotifyingHost (value);

        for (int round = 0; round < 3; ++round)
        {
            pumpMessages (5);
            const auto out = run (in);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (channel, i))) << "sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, ProcessingPathTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          formatTestName);
