// The seven parameters as a host sees them, in both formats.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/common/BypassTexts.h"
#include "tests/host/PluginHost.h"

using namespace copperhaze::test;

namespace
{
struct ExpectedParameter
{
    const char* name;
    float defaultValue; // normalised
    const char* defaultText;
    const char* label;
};

// Gains: position e^-0.3 is 0 dB and shown with JUCE's seven decimals. Effect values 0..100
// in steps of 1: the default 50 sits at 0.5 and is written with as many decimals as the
// host allows, trailing zeros removed, which leaves the decimal point.
const float unityGainPosition = std::exp (-0.3f);

const ExpectedParameter expectedParameters[] = {
    { "Input", unityGainPosition, "0.7408182", "" },
    { "Bypass", 0.0f, "Off", "" },
    { "Output", unityGainPosition, "0.7408182", "" },
    { "Warmth", 0.5f, "50.", "Warmth" },
    { "Drive", 0.5f, "50.", "Drive" },
    { "ExtraHeat", 0.0f, "0.", "ExtraHeat" },
    { "Level", 0.5f, "50.", "Level" },
};

class ParameterTest : public testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        plugin = host.loadPrepared (GetParam(), 48000.0, 512);
        ASSERT_NE (plugin, nullptr);
    }

    juce::AudioProcessorParameter& parameterAt (int index) { return *plugin->getParameters()[index]; }

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
}

TEST_P (ParameterTest, PublishesSevenParametersInOrderWithNamesDefaultsAndLabels)
{
    ASSERT_EQ (plugin->getParameters().size(), (int) std::size (expectedParameters));

    for (int i = 0; i < (int) std::size (expectedParameters); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto& parameter = parameterAt (i);
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (parameter.getName (100), expected.name);

        // VST2 has no way to report a default; there the fresh value shows it.
        if (GetParam() == PluginFormat::vst3)
            EXPECT_NEAR (parameter.getDefaultValue(), expected.defaultValue, 1.0e-6f);

        EXPECT_NEAR (parameter.getValue(), expected.defaultValue, 1.0e-6f);
        EXPECT_EQ (parameter.getCurrentValueAsText(), expected.defaultText);
        EXPECT_EQ (parameter.getLabel(), expected.label);
    }
}

TEST_P (ParameterTest, EffectValuesAreWholeNumbersShownWithoutTrailingZeros)
{
    // Host values between the steps land on the nearest whole value.
    const struct
    {
        float normalised;
        const char* text;
    } cases[] = {
        { 0.0f, "0." },
        { 0.25f, "25." },
        { 0.495f, "50." },
        { 0.01f, "1." },
        { 1.0f, "100." },
    };

    for (const auto& c : cases)
    {
        setParameter (*plugin, "Drive", c.normalised);
        SCOPED_TRACE (c.normalised);
        EXPECT_EQ (findParameter (*plugin, "Drive")->getCurrentValueAsText(), c.text);
    }
}

TEST_P (ParameterTest, BypassIsTheHostsBypassAndShowsOnOrOff)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    auto& ownBypass = parameterAt (1);

    // A VST3 host finds the plug-in's own parameter flagged as bypass; a VST2 host switches it
    // through the format's bypass call.
    if (GetParam() == PluginFormat::vst3)
    {
        EXPECT_EQ (bypass, &ownBypass);
        EXPECT_EQ (ownBypass.getText (1.0f, 100), "On");
        EXPECT_EQ (ownBypass.getText (0.0f, 100), "Off");
    }

    // Switching the host's bypass switches the plug-in's own "Bypass" parameter.
    bypass->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);

    EXPECT_TRUE (eventually ([&] { return ownBypass.getValue() == 1.0f; }));
    EXPECT_EQ (ownBypass.getCurrentValueAsText(), "On");

    bypass->setValueNotifyingHost (0.0f);
    plugin->processBlock (block, midi);
    EXPECT_TRUE (eventually ([&] { return ownBypass.getValue() == 0.0f; }));
    EXPECT_EQ (ownBypass.getCurrentValueAsText(), "Off");
}

INSTANTIATE_TEST_SUITE_P (BothFormats, ParameterTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          formatTestName);

//==============================================================================
// VST3 hosts also turn texts into values through the plug-in.
TEST (Vst3ParameterText, BypassReadsOnlyOnAndOnAsOn)
{
    PluginHost host;
    auto plugin = host.loadPrepared (PluginFormat::vst3, 48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    auto* bypass = findParameter (*plugin, "Bypass");
    ASSERT_NE (bypass, nullptr);

    for (const auto& c : bypassTexts())
        EXPECT_EQ (bypass->getValueForText (c.text), c.value) << "'" << c.text << "'";
}

TEST (Vst3ParameterText, GainsAndEffectValuesParseTheirOwnTexts)
{
    PluginHost host;
    auto plugin = host.loadPrepared (PluginFormat::vst3, 48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    EXPECT_NEAR (findParameter (*plugin, "Input")->getValueForText ("0.5"), 0.5f, 1.0e-6f);
    EXPECT_NEAR (findParameter (*plugin, "Level")->getValueForText ("25"), 0.25f, 1.0e-6f);
    EXPECT_NEAR (findParameter (*plugin, "ExtraHeat")->getValueForText ("100."), 1.0f, 1.0e-6f);
}
