/*
 * Declares the effect's four percent parameters and runs its audio. The base class receives
 * addEffectParameters before the constructor body runs; the body then looks the same parameters up
 * by ID, and processing reads their smoothed values through those pointers. A block passes from
 * processEffect to processCopperhaze, which works in place: drive, then extra heat, on the host's
 * channels, and warmth on a copy in workBuffer. Level scales the sum of both paths.
 * prepareProcessing must run before audio, as it readies the noise table, the stage states and
 * that buffer.
 */
#include "plugin/CopperhazeProcessor.h"
#include "plugin/StageNoise.h"
#include "cmn/ui/ResourceIds.h"

namespace
{
/** Values are shown with as many decimals as the host allows, trailing zeros removed. */
juce::String effectValueToText (float value, int maximumLength)
{
    auto text = maximumLength > 0 ? juce::String ((double) value, maximumLength)
                                  : juce::String ((double) value);

    // Zeros are trimmed only behind a decimal point; otherwise a text such as "100" would shrink
    // to "1".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0");

    return text;
}

std::unique_ptr<juce::AudioParameterFloat> makeEffectParameter (const juce::String& id, const juce::String& name,
                                                                const juce::NormalisableRange<float>& range,
                                                                float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, range, defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel (name)
            .withAutomatable (true)
            .withStringFromValueFunction (effectValueToText));
}

// Linear, in steps of 1. The static is built on the first call, so the returned reference stays
// valid.
const juce::NormalisableRange<float>& percentRange()
{
    static const juce::NormalisableRange<float> range (0.0f, 100.0f, 1.0f, 1.0f);
    return range;
}
}

// The suffix goes into both ID and name; only the empty one gives the plain "warmth" that the
// constructor looks up.
std::unique_ptr<juce::AudioParameterFloat> CopperhazeProcessor::createWarmthParameter (const juce::String& suffix)
{
    static const auto range = percentRange();
    return makeEffectParameter ("warmth" + suffix, "Warmth" + suffix, range, 50.0f);
}

// The default of 50 gives the drive stage a fold amount of (2 * 0.5)^2 = 1.0: one whole fold of
// 0.6, then a partial one of 0.4.
std::unique_ptr<juce::AudioParameterFloat> CopperhazeProcessor::createDriveParameter (const juce::String& suffix)
{
    static const auto range = percentRange();
    return makeEffectParameter ("drive" + suffix, "Drive" + suffix, range, 50.0f);
}

// At the default of 0 the shaper's sine share is almost nil, so the stage starts out nearly
// neutral.
std::unique_ptr<juce::AudioParameterFloat> CopperhazeProcessor::createExtraHeatParameter (const juce::String& suffix)
{
    static const auto range = percentRange();
    return makeEffectParameter ("extra_heat" + suffix, "ExtraHeat" + suffix, range, 0.0f);
}

std::unique_ptr<juce::AudioParameterFloat> CopperhazeProcessor::createLevelParameter (const juce::String& suffix)
{
    static const auto range = percentRange();
    return makeEffectParameter ("level" + suffix, "Level" + suffix, range, 50.0f);
}

void CopperhazeProcessor::addEffectParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    layout.add (createWarmthParameter ({}));
    layout.add (createDriveParameter ({}));
    layout.add (createExtraHeatParameter ({}));
    layout.add (createLevelParameter ({}));
}

//==============================================================================
CopperhazeProcessor::CopperhazeProcessor()
    : cmn::PluginProcessor (&CopperhazeProcessor::addEffectParameters),
      driveState (std::make_unique<DriveStageState>()),
      warmthState (std::make_unique<WarmthStageState>()),
      extraHeatState (std::make_unique<ExtraHeatStageState>())
{
    // Looked up once, so that the audio code needs no search by string. These IDs must match those
    // in the create functions: processing dereferences the pointers unchecked.
    warmthParam = findParamState ("warmth");
    driveParam = findParamState ("drive");
    extraHeatParam = findParamState ("extra_heat");
    levelParam = findParamState ("level");

    jassert (warmthParam != nullptr && driveParam != nullptr && extraHeatParam != nullptr && levelParam != nullptr);

    finishConstruction();
}

CopperhazeProcessor::~CopperhazeProcessor()
{
    prepareForDestruction();
}

int CopperhazeProcessor::getIconResourceId()
{
    return cmn::ResId::appIcon;
}

void CopperhazeProcessor::prepareProcessing (double newSampleRate, int newBlockSize)
{
    StageNoise::prepareTable();
    warmthState->prepare();
    driveState->prepare (newSampleRate);
    extraHeatState->prepare (newSampleRate);

    // Sized here so that blocks up to the announced size never allocate on the audio thread.
    if (workBuffer.getNumSamples() < newBlockSize)
        workBuffer.setSize (2, newBlockSize, true, false, true);
}

void CopperhazeProcessor::processEffect (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Channels beyond the second are left untouched.
    const int numChannels = juce::jmin (2, buffer.getNumChannels());

    if (numChannels == 0)
        return;

    // A null right channel marks a one-channel buffer for all later steps.
    float* channels[2] = { buffer.getWritePointer (0), numChannels > 1 ? buffer.getWritePointer (1) : nullptr };
    const float* inputs[2] = { channels[0], channels[1] };

    processCopperhaze (inputs, channels, buffer.getNumSamples());
}

void CopperhazeProcessor::processCopperhaze (const float* const* inputs, float* const* outputs, int numSamples)
{
    if (workBuffer.getNumSamples() < numSamples)
        workBuffer.setSize (2, numSamples, true, false, true);

    float* work[2] = { workBuffer.getWritePointer (0), workBuffer.getWritePointer (1) };
    const float* workIn[2] = { work[0], inputs[1] != nullptr ? work[1] : nullptr };
    float* workOut[2] = { work[0], inputs[1] != nullptr ? work[1] : nullptr };

    // The copy must precede the drive stage, which overwrites the inputs when they share the
    // output channels.
    juce::FloatVectorOperations::copy (work[0], inputs[0], numSamples);
    if (inputs[1] != nullptr)
        juce::FloatVectorOperations::copy (work[1], inputs[1], numSamples);

    processDriveStage (*driveState, driveParam->smoothed, inputs, outputs, numSamples);
    // This stage receives the drive's result only because processEffect passes the same channels
    // as inputs and outputs; with separate buffers it would read the dry signal.
    processExtraHeatStage (*extraHeatState, extraHeatParam->smoothed, inputs, outputs, numSamples);
    processWarmthStage (*warmthState, warmthParam->smoothed, workIn, workOut, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // Level advances once per sample, shared by both channels. At 50, a warmth sample of 0.4
        // and a driven one of 0.2 give 0.5 * 0.6 = 0.3. The sum is not clipped.
        const float gain = levelParam->smoothed.getNextValue() / 100.0f;
        outputs[0][i] = gain * (work[0][i] + outputs[0][i]);

        if (outputs[1] != nullptr)
            outputs[1][i] = gain * (work[1][i] + outputs[1][i]);
    }
}
