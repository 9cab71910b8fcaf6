// The same plug-in sources built for Linux and for Windows must sound the same and read each
// other's saved states. The Linux build's host tests record the input, output and state they
// produce in host-output/; the Windows build's host tests, run under Wine after them, feed the
// Windows plug-ins that same input and state and compare.
#include <gtest/gtest.h>

#include "tests/host/PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace copperhaze::test;

namespace
{
constexpr int numSamples = 140 * blockSize;
constexpr float tolerance = 1.0e-6f;

// Away from every default, so that both gains and all three effect stages take part.
const std::pair<const char*, float> settings[] = {
    { "Input", 0.62f }, { "Output", 0.41f }, { "Warmth", 0.73f }, { "Drive", 0.88f }, { "ExtraHeat", 0.35f }, { "Level", 0.57f }
};

juce::File getOutputFolder()
{
    return juce::File (COPPERHAZE_HOST_OUTPUT_DIR);
}

juce::String getFileName (PluginFormat format, const juce::String& what)
{
    return "copperhaze-" + juce::String (toString (format)).toLowerCase() + "-" + what;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

    if (stream == nullptr)
        return false;

    // 32-bit WAV is IEEE float: the samples are kept exactly.
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (
        file.createInputStream().release(), true));

    if (reader == nullptr)
        return std::nullopt;

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);

    if (! reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
        return std::nullopt;

    return buffer;
}

/** A prepared instance with the settings above, every smoothed value already at its target. */
std::unique_ptr<juce::AudioPluginInstance> loadWithSettings (PluginHost& host, PluginFormat format)
{
    auto plugin = host.loadPrepared (format, sampleRate, blockSize);

    if (plugin == nullptr)
        return {};

    for (const auto& [name, value] : settings)
        setParameter (*plugin, name, value);

    // The processor takes parameter changes up on its message thread. Preparing again once it
    // has starts the smoothing at the targets, so that the output does not depend on when
    // that happened.
    pumpMessages (500);
    plugin->releaseResources();
    plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

/** The largest difference between two equally sized signals, and where it is. */
struct Difference
{
    float largest = 0.0f;
    int channel = 0, sample = 0;
};

Difference compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference result;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto difference = std::abs (a.getSample (channel, i) - b.getSample (channel, i));

            // A NaN on either side counts as the largest possible difference.
            if (! (difference <= result.largest))
                result = { std::isnan (difference) ? std::numeric_limits<float>::infinity() : difference, channel, i };
        }
    }

    return result;
}

std::vector<float> getParameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;

    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());

    return values;
}
}

class CrossPlatformTest : public testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (getOutputFolder().createDirectory()) << getOutputFolder().getFullPathName();
    }

#if JUCE_WINDOWS
    /** What the Linux build recorded; fails the test when it is missing. */
    static juce::File getLinuxRecord (PluginFormat format, const juce::String& what)
    {
        const auto file = juce::File (COPPERHAZE_LINUX_HOST_OUTPUT_DIR).getChildFile (getFileName (format, what));

        if (! file.existsAsFile())
            ADD_FAILURE() << file.getFullPathName() << " is missing: the Linux build's host tests record it "
                                                       "and must run first (scripts/test.sh runs them first)";
        return file;
    }
#endif

    PluginHost host;
};

TEST_P (CrossPlatformTest, ProcessesTheSameInputIntoTheSameOutputOnLinuxAndWindows)
{
    const auto format = GetParam();

#if JUCE_WINDOWS
    const auto input = readWav (getLinuxRecord (format, "input.wav"));
    const auto linuxOutput = readWav (getLinuxRecord (format, "output.wav"));
    ASSERT_TRUE (input.has_value() && linuxOutput.has_value());
    ASSERT_EQ (input->getNumChannels(), 2);
#else
    const std::optional<juce::AudioBuffer<float>> input = makeNoise (numSamples, 0.8f, 20002);
#endif

    // Two separate instances: what is recorded or compared must not depend on the instance.
    auto first = loadWithSettings (host, format);
    auto second = loadWithSettings (host, format);
    ASSERT_TRUE (first != nullptr && second != nullptr);

    const auto output = processInBlocks (*first, *input, blockSize);
    const auto again = processInBlocks (*second, *input, blockSize);

    const auto self = compare (output, again);
    ASSERT_LE (self.largest, tolerance) << "two instances differ by " << self.largest << " at channel " << self.channel
                                        << ", sample " << self.sample;

    const auto silence = juce::AudioBuffer<float> (output.getNumChannels(), output.getNumSamples());
    EXPECT_GT (compare (output, silence).largest, 0.01f) << "the plug-in produced (almost) silence";

#if JUCE_WINDOWS
    ASSERT_EQ (linuxOutput->getNumChannels(), output.getNumChannels());
    ASSERT_EQ (linuxOutput->getNumSamples(), output.getNumSamples());
    const auto againstLinux = compare (output, *linuxOutput);
    EXPECT_LE (againstLinux.largest, tolerance) << "Windows and Linux differ by " << againstLinux.largest << " at channel "
                                                << againstLinux.channel << ", sample " << againstLinux.sample;
#else
    EXPECT_TRUE (writeWav (getOutputFolder().getChildFile (getFileName (format, "input.wav")), *input));
#endif

    // Kept for a look when the comparison fails.
    EXPECT_TRUE (writeWav (getOutputFolder().getChildFile (getFileName (format, "output.wav")), output));
}

TEST_P (CrossPlatformTest, StateCrossesBetweenLinuxAndWindows)
{
    const auto format = GetParam();
    auto saver = loadWithSettings (host, format);
    ASSERT_TRUE (saver != nullptr);

    const auto expected = getParameterValues (*saver);
    juce::MemoryBlock state;
    saver->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    const auto restoredValues = [&] (const juce::MemoryBlock& data) {
        auto restorer = host.loadPrepared (format, sampleRate, blockSize);

        if (restorer == nullptr)
            return std::vector<float>();

        restorer->setStateInformation (data.getData(), (int) data.getSize());
        pumpMessages (100);
        return getParameterValues (*restorer);
    };

    const auto expectSameValues = [&] (const std::vector<float>& actual, const char* source) {
        ASSERT_EQ (actual.size(), expected.size()) << source;

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], tolerance) << source << ": parameter " << i;
    };

    expectSameValues (restoredValues (state), "state saved here");

#if JUCE_WINDOWS
    juce::MemoryBlock linuxState;
    ASSERT_TRUE (getLinuxRecord (format, "state.bin").loadFileAsData (linuxState));
    expectSameValues (restoredValues (linuxState), "state saved by the Linux build");
#endif

    EXPECT_TRUE (getOutputFolder().getChildFile (getFileName (format, "state.bin")).replaceWithData (state.getData(), state.getSize()));
}

INSTANTIATE_TEST_SUITE_P (BothFormats, CrossPlatformTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          [] (const auto& info) { return std::string (toString (info.param)); });
