#pragma once

#include "plugin/CopperhazeProcessor.h"
#include "tests/common/FrameGainLaw.h"
#include "tests/common/NoiseMaker.h"

namespace copperhaze::test
{

/** The effect processor with its frame's inner state opened up for inspection. */
class ProbeProcessor : public CopperhazeProcessor
{
public:
    using CopperhazeProcessor::bypassRamp;
    using CopperhazeProcessor::dryBuffer;
    using CopperhazeProcessor::hookLock;
    using CopperhazeProcessor::hostBypassed;
    using CopperhazeProcessor::isPrepared;
    using CopperhazeProcessor::preProcessHook;

    /** Lets a test choose bus layouts the product refuses. */
    bool acceptAnyLayout = false;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return acceptAnyLayout || CopperhazeProcessor::isBusesLayoutSupported (layouts);
    }

    /** Sets a parameter as the host or a control would, by ID and unnormalised value. */
    void setRaw (const juce::String& id, float rawValue)
    {
        auto* parameter = parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
    }

    /** Runs the pending asynchronous update now, as the message thread would. */
    void deliverUpdates() { handleUpdateNowIfNeeded(); }

    /** Prepares for stereo processing at the given rate and block size. */
    void prepareStereo (double rate, int samplesPerBlock)
    {
        setRateAndBufferSizeDetails (rate, samplesPerBlock);
        prepareToPlay (rate, samplesPerBlock);
    }

    /** Processes the buffer in place in one block. */
    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processBlock (buffer, midi);
    }

    /** Processes a copy of the input in blocks and returns the output. */
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int samplesPerBlock)
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += samplesPerBlock)
        {
            const int length = juce::jmin (samplesPerBlock, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
            processBlock (block, midi);
        }

        return output;
    }
};

} // namespace copperhaze::test
