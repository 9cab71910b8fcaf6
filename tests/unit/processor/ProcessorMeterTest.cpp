// The processor's two level measurers: the input after the input gain, and the final output.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/unit/processor/ProbeProcessor.h"

using namespace copperhaze::test;

namespace
{
// Floors the result at -96 dB, the level the tests expect for a silent channel, and keeps a zero
// magnitude away from the logarithm. For example, 0.5 gives about -6.02.
double db (double magnitude) { return magnitude > 0.0 ? std::max (-96.0, 20.0 * std::log10 (magnitude)) : -96.0; }
}

TEST (ProcessorMeters, InputMeterSeesTheInputAfterTheInputGainOutputMeterTheOutput)
{
    const struct
    {
        float input, output;
    } cases[] = {
        { std::exp (-0.3f), std::exp (-0.3f) },
        { 1.0f, std::exp (-0.3f) },
        { std::exp (-0.8f), 1.0f },
        { 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " / " + juce::String (c.output));
        ProbeProcessor processor;
        // With bypass on, the expected levels depend on the two gains alone. Both gains still
        // apply while bypassed.
        processor.parameters.getParameter ("bypass")->setValueNotifyingHost (1.0f);
        processor.setRaw ("in_level", c.input);
        processor.setRaw ("out_level", c.output);
        processor.deliverUpdates();
        processor.prepareStereo (48000.0, 480); // gains at their targets at once

        // The clients are declared after the processor and so are destroyed before it, which is
        // why each pass removes them at its end.
        cmn::LevelMeasurer::Client inputClient, outputClient;
        processor.getInputLevelMeasurer()->addClient (&inputClient);
        processor.getOutputLevelMeasurer()->addClient (&outputClient);

        juce::AudioBuffer<float> buffer (2, 480);
        for (int i = 0; i < 480; ++i)
        {
            buffer.setSample (0, i, 0.5f * std::sin (0.1f * (float) i));
            buffer.setSample (1, i, 0.0f);
        }
        // The sampled sine only comes close to 0.5, so one sample is set to make the peak exact.
        // The second channel's peak is negative, which checks that the meter takes magnitudes.
        buffer.setSample (0, 100, 0.5f);
        buffer.setSample (1, 7, -0.125f);

        processor.process (buffer);

        // For the third case the input gain is -10 dB and the output gain +6 dB. The first
        // channel's 0.5 (-6.02 dB) must then read about -16.02 at the input and -10.02 at the
        // output.
        const double inputGain = gainOfPosition (c.input), outputGain = gainOfPosition (c.output);
        EXPECT_NEAR (inputClient.slots[0].levelDb, db (0.5 * inputGain), 1.0e-4);
        EXPECT_NEAR (inputClient.slots[1].levelDb, db (0.125 * inputGain), 1.0e-4);
        EXPECT_NEAR (outputClient.slots[0].levelDb, db (0.5 * inputGain * outputGain), 1.0e-4);
        EXPECT_NEAR (outputClient.slots[1].levelDb, db (0.125 * inputGain * outputGain), 1.0e-4);
        EXPECT_EQ (inputClient.channelCount, 2);
        EXPECT_EQ (outputClient.channelCount, 2);

        // Releasing resets both meters' readers.
        processor.releaseResources();
        // The reset value -100 lies below the -96 of measured silence, so even the zero-gain case
        // tells a reset from a silent block.
        EXPECT_EQ (inputClient.slots[0].levelDb, -100.0f);
        EXPECT_EQ (outputClient.slots[1].levelDb, -100.0f);

        processor.getInputLevelMeasurer()->removeClient (&inputClient);
        processor.getOutputLevelMeasurer()->removeClient (&outputClient);
    }
}

TEST (ProcessorMeters, AnOutputPushedOverFullScaleSetsTheOutputClipFlagOnly)
{
    ProbeProcessor processor;
    processor.parameters.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    processor.setRaw ("out_level", 1.0f); // +6 dB
    processor.deliverUpdates();
    processor.prepareStereo (48000.0, 256);

    cmn::LevelMeasurer::Client inputClient, outputClient;
    processor.getInputLevelMeasurer()->addClient (&inputClient);
    processor.getOutputLevelMeasurer()->addClient (&outputClient);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    buffer.setSample (0, 10, 0.7f); // 0.7 in, about 1.4 out
    processor.process (buffer);

    // The input gain keeps its default of 0 dB, so the input meter sees 0.7, below full scale.
    EXPECT_FALSE (inputClient.clipFlags[0]);
    EXPECT_TRUE (outputClient.clipFlags[0]);
    EXPECT_FALSE (outputClient.clipFlags[1]);
    EXPECT_EQ (outputClient.slots[1].levelDb, -96.0f);

    processor.getInputLevelMeasurer()->removeClient (&inputClient);
    processor.getOutputLevelMeasurer()->removeClient (&outputClient);
}
