#pragma once

#include "cmn/core/SmoothedFloat.h"

/** State of the drive stage: a soft folder with a high-pass in front of it. */
struct DriveStageState
{
    /** Cube of the high-pass amount, scaled by the rate, is the coefficient of the one-pole
        low-pass whose output the high-pass subtracts. At 0 the low-pass stays at rest (for any
        finite input), so the high-pass passes the signal unchanged to the folder. */
    static constexpr double highPassAmount = 0.0;

    /** A gain nothing reads. */
    static constexpr double unusedGain = 1.0;

    /** Share of the folded signal in the output. At 1 the stage is fully wet: the dry input is
        never mixed in, so the mix has no code. */
    static constexpr double wet = 1.0;

    /** One channel's memories. */
    struct Channel
    {
        double dither = 0.0;           // the previous dither value (noise-shaped dither)
        double low1 = 0.0, low2 = 0.0; // the alternating pair of one-pole low-pass states
    };

    Channel left, right;
    bool useFirst = false; // which state of each pair this sample uses; toggles every sample
    double sampleRate = 44100.0;

    void prepare (double newSampleRate) noexcept;
};

/** Drive: folds the signal harder the higher the smoothed Drive value (0..100). The inputs and
    outputs are {left, right}, and may be the same channels. A null right channel means a
    one-channel buffer: the left input then feeds the right path too, and nothing is written
    for the right. */
void processDriveStage (DriveStageState& state, cmn::SmoothedFloat& drive,
                        const float* const* inputs, float* const* outputs, int numSamples) noexcept;
