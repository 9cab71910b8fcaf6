#pragma once

#include "cmn/core/PluginProcessor.h"

/** State of the drive stage: a soft folder with a switchable high-pass in front of it. */
struct DriveStageState
{
    double ditherL = 0.0, ditherR = 0.0;
    double lowL1 = 0.0, lowL2 = 0.0, lowR1 = 0.0, lowR2 = 0.0;
    bool useFirst = false;
    double sampleRate = 44100.0;
    double highPassAmount = 0.0;
    double unusedGain = 1.0;
    double wet = 1.0;

    void prepare (double newSampleRate) noexcept;
};

/** Drive: folds the signal harder the higher the smoothed Drive value (0..100). The inputs and
    outputs are {left, right}, and may be the same channels. A null right channel means a
    one-channel buffer: the left input then feeds the right path too, and nothing is written
    for the right. */
void processDriveStage (DriveStageState& state, cmn::PluginProcessor::SmoothedFloat& drive,
                        const float* const* inputs, float* const* outputs, int numSamples) noexcept;
