// The built plug-ins' audio, as a host receives it: parameters set through the host's parameter
// objects, a known signal in, the output compared with the reference of the formulas (the frame's
// input and output gain around the effect, or the bypassed path).
#include <gtest/gtest.h>

#include "tests/common/CopperhazeReference.h"
#include "tests/common/FrameGainLaw.h"
#include "tests/host/PluginHost.h"

#include <cmath>

using namespace copperhaze::test;
namespace ref = copperhaze::test::reference;

namespace
{
constexpr int numBlocks = 20;

// After prepareToPlay the frame fades the effect in over floor(48000 * 0.075) samples; the
// comparison starts once that fade has ended.
constexpr int fadeLength = 3600;

struct Setting
{
    const char* name;
    float warmth, drive, extraHeat, level;
    float inputPosition, outputPosition; // gain positions 0..1; e^-0.3 is 0 dB
    bool bypass;
};

const float unity = std::exp (-0.3f);

std::string settingName (const testing::TestParamInfo<std::tuple<PluginFormat, Setting>>& info)
{
    return std::string (toString (std::get<0> (info.param))) + "_" + std::get<1> (info.param).name;
}

/** Two partials per channel, starting at an exact zero. */
void fillSignal (juce::AudioBuffer<float>& buffer, int firstSample)
{
    const double twoPi = 6.283185307179586;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = (firstSample + i) / sampleRate;
        buffer.setSample (0, i, (float) (0.9 * std::sin (twoPi * 220.0 * t) + 0.3 * std::sin (twoPi * 1375.0 * t)));
        buffer.setSample (1, i, (float) (0.7 * std::sin (twoPi * 330.0 * t) + 0.2 * std::sin (twoPi * 2750.0 * t)));
    }
}

juce::AudioProcessorParameter* findOrFail (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    auto* parameter = findParameter (plugin, name);
    EXPECT_NE (parameter, nullptr) << name.toStdString();
    return parameter;
}

/** Sets every parameter through the host, lets the plug-in take the values over, then
    prepares again so that nothing is still ramping. */
bool applySetting (juce::AudioPluginInstance& plugin, const Setting& s)
{
    const std::pair<const char*, float> values[] = {
        { "Warmth", s.warmth / 100.0f }, { "Drive", s.drive / 100.0f }, { "ExtraHeat", s.extraHeat / 100.0f }, { "Level", s.level / 100.0f }, { "Input", s.inputPosition }, { "Output", s.outputPosition }, { "Bypass", s.bypass ? 1.0f : 0.0f }
    };

    for (const auto& [name, value] : values)
    {
        auto* parameter = findOrFail (plugin, name);

        if (parameter == nullptr)
            return false;

        parameter->setValue (value);
    }

    // A VST3 plug-in receives the values with the next processed block. Its processing takes
    // them from the parameters at once, without waiting for its message thread: no message
    // loop runs here, so a plug-in that waited would be heard with the old values.
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);

    plugin.releaseResources();
    plugin.prepareToPlay (sampleRate, blockSize);
    return true;
}
}

class EffectOutputTest : public testing::TestWithParam<std::tuple<PluginFormat, Setting>>
{};

TEST_P (EffectOutputTest, OutputMatchesTheFormulasAtRest)
{
    const auto [format, setting] = GetParam();

    PluginHost host;
    auto plugin = host.loadPrepared (format, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (applySetting (*plugin, setting));

    ref::Effect effect;
    effect.warmthValue = [v = setting.warmth] { return v; };
    effect.driveValue = [v = setting.drive] { return v; };
    effect.levelValue = [v = setting.level] { return v; };
    effect.extraHeatTarget = setting.extraHeat;
    effect.prepare (sampleRate);

    const double inputGain = gainOfPosition (setting.inputPosition);
    const double outputGain = gainOfPosition (setting.outputPosition);

    juce::AudioBuffer<float> buffer (2, blockSize), expected (2, blockSize);
    juce::MidiBuffer midi;
    double worstError = 0.0;
    int compared = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        const int first = block * blockSize;
        fillSignal (buffer, first);
        fillSignal (expected, first);
        plugin->processBlock (buffer, midi);

        expected.applyGain ((float) inputGain);

        // The effect runs from the second block on: in the first one the fade still stands at 0.
        if (! setting.bypass && block > 0)
            effect.process (expected.getWritePointer (0), expected.getWritePointer (1), blockSize);

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                if (! setting.bypass && first + i < fadeLength)
                    continue;

                const double want = expected.getSample (channel, i) * outputGain;
                const double got = buffer.getSample (channel, i);
                const double error = std::abs (got - want);
                worstError = std::max (worstError, error);
                ++compared;

                // Covers the plug-in's own dither and noise seeds, which the test cannot start.
                ASSERT_LE (error, 2e-6 * std::max (1.0, std::abs (want)))
                    << "block " << block << ", channel " << channel << ", sample " << i
                    << ": " << got << " instead of " << want;
            }
        }
    }

    EXPECT_GT (compared, 2 * (numBlocks * blockSize - fadeLength) - 1);
    RecordProperty ("worstError", juce::String (worstError, 3, true).toStdString());
}

INSTANTIATE_TEST_SUITE_P (Settings, EffectOutputTest,
                          testing::Combine (
                              testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                              testing::Values (Setting { "Defaults", 50, 50, 0, 50, unity, unity, false },
                                               Setting { "Drive0", 50, 0, 0, 50, unity, unity, false },
                                               Setting { "Drive100", 50, 100, 0, 50, unity, unity, false },
                                               Setting { "ExtraHeat50", 50, 50, 50, 50, unity, unity, false },
                                               Setting { "ExtraHeat100", 50, 50, 100, 50, unity, unity, false },
                                               Setting { "Warmth0", 0, 50, 0, 50, unity, unity, false },
                                               Setting { "Warmth100", 100, 50, 0, 50, unity, unity, false },
                                               Setting { "Level0", 50, 50, 0, 0, unity, unity, false },
                                               Setting { "Level100", 50, 50, 0, 100, unity, unity, false },
                                               Setting { "GainsAroundAllHigh", 100, 100, 100, 100, 0.5f, 0.85f, false },
                                               Setting { "BypassWithGains", 100, 100, 100, 100, 0.6f, 0.9f, true })),
                          settingName);
