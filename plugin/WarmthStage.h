#pragma once

#include "cmn/core/SmoothedFloat.h"

/** State of the warmth stage: an asymmetric sine bend of the two half-waves. */
struct WarmthStageState
{
    /** Sets the number of bend passes: twice the depth, squared when above 1. At 0.1 that is
        0.2, one partial pass, which bends with a fifth of the full pass's strength. */
    static constexpr double depth = 0.1;

    /** Scales the slope term, which adds the sine of the sample-to-sample step to the bend.
        At 0 the term is zero and the stage does not compute it. */
    static constexpr double slopeDrive = 0.0;

    /** Output gain of the bent signal. At 1 it changes nothing, so it has no code. */
    static constexpr double trim = 1.0;

    /** Share of the bent signal in the output: 75 % bent, 25 % the dry input. */
    static constexpr double wet = 0.75;

    /** One channel's memories. */
    struct Channel
    {
        double previous = 0.0; // the previous input sample
        double dither = 0.0;   // the previous dither value (noise-shaped dither)
    };

    Channel left, right;

    void prepare() noexcept;
};

/** Warmth: bends the positive and negative half-waves unequally by the smoothed Warmth (0..100).
    Channels as for processDriveStage. */
void processWarmthStage (WarmthStageState& state, cmn::SmoothedFloat& warmth,
                         const float* const* inputs, float* const* outputs, int numSamples) noexcept;
