#pragma once

#include "cmn/core/PluginProcessor.h"
#include <atomic>
#include <cstdint>

/** State of the extra-heat stage: a sine shaper inside a pair of leaky integrators. */
struct ExtraHeatStageState
{
    uint32_t seedL = 1, seedR = 1;
    double tapL1 = 0.0, tapL2 = 0.0, tapL3 = 0.0;
    double accA_L = 0.0, accB_L = 0.0;
    double lastSumL = 0.0, halfL = 0.0, lowInL = 0.0, lowShapeL = 0.0;
    double tapR1 = 0.0, tapR2 = 0.0, tapR3 = 0.0;
    double accA_R = 0.0, accB_R = 0.0;
    double lastSumR = 0.0, halfR = 0.0, lowInR = 0.0, lowShapeR = 0.0;
    std::atomic<float> amount { 0.2f };
    float highPassAmount = 0.0f;
    float outputTrim = 1.0f;
    float wet = 1.0f;
    double sampleRate = 44100.0;

    void prepare (double newSampleRate) noexcept;
};

/** Extra heat: reads the ExtraHeat value (0..100) once per block, as its smoothing target.
    Channels as for processDriveStage; with a one-channel buffer the right path still runs, so
    its seed moves on as in stereo. */
void processExtraHeatStage (ExtraHeatStageState& state, cmn::PluginProcessor::SmoothedFloat& extraHeat,
                            const float* const* inputs, float* const* outputs, int numSamples) noexcept;
