#pragma once

#include "cmn/core/PluginProcessor.h"

/** State of the warmth stage: an asymmetric sine bend of the two half-waves. */
struct WarmthStageState
{
    double prevL = 0.0, prevR = 0.0;
    double ditherL = 0.0, ditherR = 0.0;
    double depth = 0.1;
    double slopeDrive = 0.0;
    double trim = 1.0;
    double wet = 0.75;

    void prepare() noexcept;
};

/** Warmth: bends the positive and negative half-waves unequally by the smoothed Warmth (0..100).
    Channels as for processDriveStage. */
void processWarmthStage (WarmthStageState& state, cmn::PluginProcessor::SmoothedFloat& warmth,
                         const float* const* inputs, float* const* outputs, int numSamples) noexcept;
