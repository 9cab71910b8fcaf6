#pragma once

#include "cmn/core/SmoothedFloat.h"

#include <atomic>
#include <cstdint>

/** State of the extra-heat stage: a sine shaper inside a pair of leaky integrators. */
struct ExtraHeatStageState
{
    /** Cube of the high-pass amount, scaled by the rate, is the coefficient of the one-pole
        low-passes in front of both shaper paths. At 0 they stay at rest (for any finite
        input), so the shapers see the signal unchanged. */
    static constexpr float highPassAmount = 0.0f;

    /** Gain of the processed signal before the mix. At 1 it changes nothing. */
    static constexpr float outputTrim = 1.0f;

    /** Share of the processed signal in the output. At 1 the stage is fully wet: the dry
        term of the mix is zero. */
    static constexpr float wet = 1.0f;

    /** One channel's memories. */
    struct Channel
    {
        uint32_t seed = 1;                         // xorshift state of dither B and the silence substitute
        double tap1 = 0.0, tap2 = 0.0, tap3 = 0.0; // input delay line, oldest first
        double accA = 0.0, accB = 0.0;             // the leaky integrator pair
        double lastSum = 0.0;                      // written, never read
        double half = 0.0;                         // half the last integrator output
        double lowIn = 0.0;                        // one-pole state on the input
        double lowShape = 0.0;                     // one-pole state on the pre-shaped signal
    };

    Channel left, right;
    std::atomic<float> amount { 0.2f };
    double sampleRate = 44100.0;

    void prepare (double newSampleRate) noexcept;
};

/** Extra heat: reads the ExtraHeat value (0..100) once per block, as its smoothing target.
    Channels as for processDriveStage; with a one-channel buffer the right path still runs, so
    its seed moves on as in stereo. */
void processExtraHeatStage (ExtraHeatStageState& state, cmn::SmoothedFloat& extraHeat,
                            const float* const* inputs, float* const* outputs, int numSamples) noexcept;
