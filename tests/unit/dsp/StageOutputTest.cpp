// Each stage against the reference written from the formulas, with the random generator and
// the noise seeds started equal on both sides so that even the dither matches.
#include <gtest/gtest.h>

#include "plugin/DriveStage.h"
#include "plugin/ExtraHeatStage.h"
#include "plugin/StageNoise.h"
#include "plugin/WarmthStage.h"
#include "tests/common/CopperhazeReference.h"
#include "tests/unit/dsp/DspTestSignals.h"

using namespace copperhaze::test;
namespace ref = copperhaze::test::reference;
using Smoothed = cmn::SmoothedFloat;

namespace
{
/** Uneven block sizes, so nothing may depend on where a block starts or ends. */
const std::vector<int> blockSizes { 1, 7, 64, 65, 200, 512, 3, 1000, 2048, 100 };

int totalLength()
{
    int total = 0;
    for (const int size : blockSizes)
        total += size;
    return total;
}

/** A parameter's smoothing: a constant value, or a ramp from start to target. */
struct ParamCourse
{
    float start, target;
    int rampLength;

    Smoothed makeSmoothing() const
    {
        Smoothed s;
        s.reset (rampLength);
        s.setCurrentAndTargetValue (start);
        s.setTargetValue (target);
        return s;
    }
};

/** Starts the product's and the reference's generator and seeds at the same values. */
ref::Context makeMatchingContext()
{
    ref::Context context;
    cmn::CrtRandom::seed (1);
    context.random.state = 1;

    // Close to the turn of the seed sequence, so a run goes through it.
    context.seeds = { 1699990, 5, 1700000, 77 };
    StageNoise::driveSeedLeft = context.seeds.driveLeft;
    StageNoise::driveSeedRight = context.seeds.driveRight;
    StageNoise::warmthSeedLeft = context.seeds.warmthLeft;
    StageNoise::warmthSeedRight = context.seeds.warmthRight;
    return context;
}

/** Runs the product in place over the block sequence (as the effect does) and the reference
    into separate buffers; a mono run hands both a one-channel buffer. */
template <typename Product, typename Reference>
std::pair<Outputs, Outputs> runBoth (const TestSignal& signal, bool mono, Product&& product, Reference&& reference)
{
    Outputs actual { signal.left, signal.right }, expected;
    expected.left.resize (signal.left.size());
    expected.right.resize (signal.right.size());

    int start = 0;
    int blockIndex = 0;

    for (const int size : blockSizes)
    {
        if (start + size > (int) signal.left.size())
            break;

        float* io[2] = { actual.left.data() + start, mono ? nullptr : actual.right.data() + start };
        const float* in[2] = { io[0], io[1] };
        product (blockIndex, in, io, size);

        reference (blockIndex, signal.left.data() + start, mono ? nullptr : signal.right.data() + start,
                   expected.left.data() + start, mono ? nullptr : expected.right.data() + start, size);
        start += size;
        ++blockIndex;
    }

    return { actual, expected };
}

void expectMatch (const std::pair<Outputs, Outputs>& result, bool mono)
{
    const auto& [actual, expected] = result;
    EXPECT_TRUE (blocksMatch (actual.left, expected.left, stageTolerance (expected.left))) << "left";

    if (! mono)
    {
        EXPECT_TRUE (blocksMatch (actual.right, expected.right, stageTolerance (expected.right))) << "right";
    }
}
}

//==============================================================================

//==============================================================================
namespace
{
enum class Stage
{
    drive,
    extraHeat,
    warmth
};

/** A stage and the course of its parameter. Drive and Warmth follow the course sample by
    sample through their smoothing; ExtraHeat reads its target once per block, and the
    course's target takes over from the fourth block on, so a run also covers a change
    between blocks. */
struct StageCase
{
    const char* name;
    Stage stage;
    ParamCourse course;
};

std::string stageCaseName (const testing::TestParamInfo<StageCase>& info)
{
    return info.param.name;
}
}

/** One stage run on the product and on the reference, side by side. */
class StageOutput : public testing::TestWithParam<StageCase>
{
protected:
    std::pair<Outputs, Outputs> run (const TestSignal& signal, bool mono)
    {
        auto context = makeMatchingContext();

        switch (GetParam().stage)
        {
            case Stage::drive: return runDrive (signal, mono, context);
            case Stage::extraHeat: return runExtraHeat (signal, mono, context);
            case Stage::warmth: break;
        }

        return runWarmth (signal, mono, context);
    }

    /** The memories both sides carry from block to block agree after a run, the right path's
        too: it runs even when a one-channel buffer drops its results. */
    void expectMemoriesMatch() const
    {
        switch (GetParam().stage)
        {
            case Stage::drive:
                EXPECT_EQ (drive.useFirst, expectedDrive.useFirst);
                EXPECT_NEAR (drive.left.dither, expectedDrive.ditherL, 1e-9);
                EXPECT_NEAR (drive.right.dither, expectedDrive.ditherR, 1e-9);
                break;

            case Stage::extraHeat:
                EXPECT_EQ (extraHeat.left.seed, expectedExtraHeat.left.seed);
                EXPECT_EQ (extraHeat.right.seed, expectedExtraHeat.right.seed);
                EXPECT_NEAR (extraHeat.left.accA, expectedExtraHeat.left.accA, 1e-9);
                EXPECT_NEAR (extraHeat.right.accA, expectedExtraHeat.right.accA, 1e-9);
                EXPECT_NEAR (extraHeat.left.half, expectedExtraHeat.left.half, 1e-9);
                EXPECT_NEAR (extraHeat.right.half, expectedExtraHeat.right.half, 1e-9);
                break;

            case Stage::warmth:
                EXPECT_EQ (warmth.left.previous, expectedWarmth.prevL);
                EXPECT_EQ (warmth.right.previous, expectedWarmth.prevR);
                EXPECT_NEAR (warmth.left.dither, expectedWarmth.ditherL, 1e-9);
                EXPECT_NEAR (warmth.right.dither, expectedWarmth.ditherR, 1e-9);
                break;
        }
    }

    DriveStageState drive;
    ref::DriveState expectedDrive;
    ExtraHeatStageState extraHeat;
    ref::ExtraHeatState expectedExtraHeat;
    WarmthStageState warmth;
    ref::WarmthState expectedWarmth;

private:
    /** Runs a stage whose amount moves along the test's course through a smoothing of each
        side's own, one sample a call. */
    template <typename Product, typename Reference>
    std::pair<Outputs, Outputs> runSmoothed (const TestSignal& signal, bool mono, Product&& product, Reference&& reference)
    {
        auto smoothing = GetParam().course.makeSmoothing();
        auto referenceSmoothing = smoothing;
        const ref::NextValue next = [&] { return referenceSmoothing.getNextValue(); };

        return runBoth (
            signal, mono,
            [&] (int, const float* const* in, float* const* out, int n) { product (smoothing, in, out, n); },
            [&] (int, const float* inL, const float* inR, float* outL, float* outR, int n) { reference (next, inL, inR, outL, outR, n); });
    }

    std::pair<Outputs, Outputs> runDrive (const TestSignal& signal, bool mono, ref::Context& context)
    {
        drive.prepare (48000.0);
        expectedDrive.sampleRate = 48000.0;

        return runSmoothed (
            signal, mono,
            [&] (Smoothed& smoothing, const float* const* in, float* const* out, int n) { processDriveStage (drive, smoothing, in, out, n); },
            [&] (const ref::NextValue& next, const float* inL, const float* inR, float* outL, float* outR, int n) { ref::drive (expectedDrive, context, next, inL, inR, outL, outR, n); });
    }

    std::pair<Outputs, Outputs> runExtraHeat (const TestSignal& signal, bool mono, ref::Context& context)
    {
        extraHeat.prepare (48000.0);
        expectedExtraHeat.sampleRate = 48000.0;
        ref::seedExtraHeat (expectedExtraHeat, context.random);

        EXPECT_EQ (extraHeat.left.seed, expectedExtraHeat.left.seed);
        EXPECT_EQ (extraHeat.right.seed, expectedExtraHeat.right.seed);

        Smoothed smoothing;
        smoothing.reset (2400);
        const auto course = GetParam().course;

        auto targetFor = [course] (int blockIndex) { return blockIndex < 3 ? course.start : course.target; };

        return runBoth (
            signal, mono,
            [&] (int block, const float* const* in, float* const* out, int n) {
                smoothing.setTargetValue (targetFor (block));
                processExtraHeatStage (extraHeat, smoothing, in, out, n);
            },
            [&] (int block, const float* inL, const float* inR, float* outL, float* outR, int n) { ref::extraHeat (expectedExtraHeat, targetFor (block), inL, inR, outL, outR, n); });
    }

    std::pair<Outputs, Outputs> runWarmth (const TestSignal& signal, bool mono, ref::Context& context)
    {
        warmth.prepare();

        return runSmoothed (
            signal, mono,
            [&] (Smoothed& smoothing, const float* const* in, float* const* out, int n) { processWarmthStage (warmth, smoothing, in, out, n); },
            [&] (const ref::NextValue& next, const float* inL, const float* inR, float* outL, float* outR, int n) { ref::warmth (expectedWarmth, context, next, inL, inR, outL, outR, n); });
    }
};

TEST_P (StageOutput, MatchesTheFormulasInStereo)
{
    expectMatch (run (TestSignal (totalLength()), false), false);
    expectMemoriesMatch();
}

TEST_P (StageOutput, MonoBufferProcessesTheLeftChannelOnlyAndStillRunsTheRightPath)
{
    expectMatch (run (TestSignal (totalLength()), true), true);
    expectMemoriesMatch();
}

TEST_P (StageOutput, QuietSignalsMatchRelativeToTheirLevel)
{
    // Far below full scale, where an error would hide under an absolute tolerance.
    const auto result = run (TestSignal (totalLength(), 1e-3), false);
    const auto& [actual, expected] = result;
    EXPECT_TRUE (blocksMatch (actual.left, expected.left, 2e-6 * peakOf (expected.left.data(), expected.left.size())));
}

TEST_P (StageOutput, InputsAroundTheSilenceThresholdMatch)
{
    // Extra heat replaces samples below 1.18e-23 by its seed noise and passes those above as
    // they are; drive and warmth take such tiny samples as they are.
    const auto result = run (TestSignal (totalLength(), 1e-22), false);
    const auto& [actual, expected] = result;
    EXPECT_TRUE (blocksMatch (actual.left, expected.left, 1e-6 * peakOf (expected.left.data(), expected.left.size())));
    EXPECT_TRUE (blocksMatch (actual.right, expected.right, 1e-6 * peakOf (expected.right.data(), expected.right.size())));
}

TEST_P (StageOutput, SilenceAfterSignalMatches)
{
    // Loud, then digital silence from inside a block on: the memories ring out and the silence
    // substitutes take over, each from the sample where the silence starts.
    TestSignal signal (totalLength());
    const size_t silenceStart = 1500, quietTail = 2500;
    signal.silenceFrom (silenceStart);

    const auto result = run (signal, false);
    expectMatch (result, false);
    expectMemoriesMatch();

    // Once the ringing has died away, relative to the level of the very quiet signal left.
    const auto& [actual, expected] = result;

    expectQuietTailMatches (actual, expected, quietTail);
}

INSTANTIATE_TEST_SUITE_P (Stages, StageOutput,
                          testing::Values (StageCase { "Drive0", Stage::drive, { 0, 0, 1 } },
                                           StageCase { "Drive13", Stage::drive, { 13, 13, 1 } },
                                           StageCase { "Drive50", Stage::drive, { 50, 50, 1 } },
                                           StageCase { "Drive77", Stage::drive, { 77, 77, 1 } },
                                           StageCase { "Drive100", Stage::drive, { 100, 100, 1 } },
                                           StageCase { "DriveRampUp0To100", Stage::drive, { 0, 100, 2400 } },
                                           StageCase { "DriveRampDown100To20", Stage::drive, { 100, 20, 700 } },
                                           StageCase { "Heat0", Stage::extraHeat, { 0, 0, 1 } },
                                           StageCase { "Heat33", Stage::extraHeat, { 33, 33, 1 } },
                                           StageCase { "Heat50", Stage::extraHeat, { 50, 50, 1 } },
                                           StageCase { "Heat100", Stage::extraHeat, { 100, 100, 1 } },
                                           StageCase { "Heat0Then100", Stage::extraHeat, { 0, 100, 1 } },
                                           StageCase { "Heat100Then7", Stage::extraHeat, { 100, 7, 1 } },
                                           StageCase { "Warmth0", Stage::warmth, { 0, 0, 1 } },
                                           StageCase { "Warmth50", Stage::warmth, { 50, 50, 1 } },
                                           StageCase { "Warmth100", Stage::warmth, { 100, 100, 1 } },
                                           StageCase { "WarmthRampUp0To100", Stage::warmth, { 0, 100, 2400 } },
                                           StageCase { "WarmthRampDown100To0", Stage::warmth, { 100, 0, 1000 } }),
                          stageCaseName);

//==============================================================================
TEST (DriveStage, DriveZeroIsAClipperScaledByTheSinglePrecisionOnePointOneFive)
{
    DriveStageState state;
    state.prepare (48000.0);
    Smoothed drive;
    drive.setCurrentAndTargetValue (0.0f);

    const std::vector<float> input { 2.0f, -3.0f, 0.5f, -0.25f, 1.0f, 0.9f };
    auto output = input;
    float* io[2] = { output.data(), nullptr };
    const float* in[2] = { io[0], nullptr };
    processDriveStage (state, drive, in, io, (int) input.size());

    const double scale = (double) 1.15f; // 1.14999998 in single precision

    for (size_t i = 0; i < input.size(); ++i)
    {
        const double clipped = std::fmin (1.0, std::fmax (-1.0, (double) input[i]));
        // Only the dither (a few parts in 1e8) separates the output from the scaled clip.
        EXPECT_NEAR (output[i], clipped * scale, 2e-7) << input[i];
    }
}

//==============================================================================
TEST (ExtraHeatStage, HeldInputSettlesAtTheClosedFormLevelTimesTheHeatGain)
{
    // A held input x >= 1 gives F = H = U = x. From ExtraHeat 34 on (k > 1) the shaper maps it
    // to 1, so both integrator passes take d = 1 - x; they settle at accA = d / (1 + K) and
    // at = ac = d K / (1 + K), which makes y = x + 2.5 d K / ((1 + K) 1.187). The output is y
    // times the heat gain, from 0 dB at ExtraHeat 0 down to -12 dB (0.25119) at 100.
    auto settle = [] (float heat, float x) {
        cmn::CrtRandom::seed (1);
        ExtraHeatStageState state;
        state.prepare (48000.0);
        Smoothed smoothing;
        smoothing.setCurrentAndTargetValue (heat);
        std::vector<float> block (4000, x);
        float* io[2] = { block.data(), nullptr };
        const float* in[2] = { io[0], nullptr };
        processExtraHeatStage (state, smoothing, in, io, (int) block.size());
        return (double) block.back();
    };

    const double K = 0.915965594177219;
    auto settledLevel = [K] (double x) { return x + 2.5 * (1.0 - x) * K / ((1.0 + K) * 1.187); };

    EXPECT_NEAR (std::pow (10.0, -12.0 / 20.0), 0.25119, 1e-5);

    for (const double x : { 1.5, 2.0, 3.0 })
    {
        EXPECT_NEAR (settle (100.0f, (float) x), settledLevel (x) * std::pow (10.0, -12.0 / 20.0), 1e-6) << x;
        EXPECT_NEAR (settle (50.0f, (float) x), settledLevel (x) * std::pow (10.0, -6.0 / 20.0), 1e-6) << x;
        // At 0 the shaper barely acts (its blend weight is 1.5e-8): the held input comes out.
        EXPECT_NEAR (settle (0.0f, (float) x), x, 1e-6) << x;
    }
}

TEST (ExtraHeatStage, FirstPreparationSeedsOnceAndLaterOnesOnlyClearTheMemories)
{
    cmn::CrtRandom::seed (1);
    ExtraHeatStageState state;
    ASSERT_EQ (state.left.seed, 1u);
    ASSERT_EQ (state.right.seed, 1u);
    state.prepare (44100.0);

    // The classic sequence seeded with 1 starts 41, 18467: each seed is 2^32 - r.
    EXPECT_EQ (state.left.seed, 4294967296u - 41u);
    EXPECT_EQ (state.right.seed, 4294967296u - 18467u);

    Smoothed heat;
    heat.setCurrentAndTargetValue (60.0f);
    TestSignal signal (700);
    float* io[2] = { signal.left.data(), signal.right.data() };
    const float* in[2] = { io[0], io[1] };
    processExtraHeatStage (state, heat, in, io, 700);

    const auto seedL = state.left.seed, seedR = state.right.seed;
    state.prepare (48000.0);
    EXPECT_EQ (state.left.seed, seedL);
    EXPECT_EQ (state.right.seed, seedR);
    EXPECT_EQ (state.sampleRate, 48000.0);

    for (const auto* c : { &state.left, &state.right })
        for (const double memory : { c->tap1, c->tap2, c->tap3, c->accA, c->accB, c->lastSum, c->half, c->lowIn, c->lowShape })
            EXPECT_EQ (memory, 0.0);
}

//==============================================================================
TEST (WarmthStage, BendsThePositiveAndNegativeHalfWavesUnequally)
{
    auto process = [] (float warmthValue, float x) {
        WarmthStageState state;
        state.prepare();
        Smoothed warmth;
        warmth.setCurrentAndTargetValue (warmthValue);
        float sample = x;
        float* io[2] = { &sample, nullptr };
        const float* in[2] = { io[0], nullptr };
        processWarmthStage (state, warmth, in, io, 1);
        return (double) sample;
    };

    // With Warmth 0 both half-waves bend alike; with Warmth 100 they do not.
    EXPECT_NEAR (process (0.0f, 0.6f), -process (0.0f, -0.6f), 1e-6);
    EXPECT_GT (std::abs (process (100.0f, 0.6f) + process (100.0f, -0.6f)), 0.01);
}

//==============================================================================
namespace
{
/** The three stages, prepared at 48 kHz. */
struct PreparedStages
{
    PreparedStages()
    {
        drive.prepare (48000.0);
        heat.prepare (48000.0);
        warmth.prepare();
    }

    DriveStageState drive;
    ExtraHeatStageState heat;
    WarmthStageState warmth;
};
}

TEST (Stages, SilenceInGivesATinyNonZeroSignalThatMatchesTheFormulas)
{
    const int n = 3000;
    const std::vector<float> silence ((size_t) n, 0.0f);

    auto context = makeMatchingContext();
    PreparedStages stages;
    auto& [drive, heat, warmth] = stages;

    ref::DriveState refDrive;
    refDrive.sampleRate = 48000.0;
    ref::ExtraHeatState refHeat;
    refHeat.sampleRate = 48000.0;
    ref::seedExtraHeat (refHeat, context.random);
    ref::WarmthState refWarmth;

    Smoothed fifty;
    fifty.setCurrentAndTargetValue (50.0f);
    const ref::NextValue refFifty = [] { return 50.0f; };

    // Drive then extra heat on one copy, warmth on another, as the effect runs them.
    std::vector<float> mainL = silence, mainR = silence, workL = silence, workR = silence;
    float* mainIo[2] = { mainL.data(), mainR.data() };
    float* workIo[2] = { workL.data(), workR.data() };
    const float* mainIn[2] = { mainIo[0], mainIo[1] };
    const float* workIn[2] = { workIo[0], workIo[1] };
    processDriveStage (drive, fifty, mainIn, mainIo, n);
    processExtraHeatStage (heat, fifty, mainIn, mainIo, n);
    processWarmthStage (warmth, fifty, workIn, workIo, n);

    std::vector<float> expMainL ((size_t) n), expMainR ((size_t) n), expWorkL ((size_t) n), expWorkR ((size_t) n);
    ref::drive (refDrive, context, refFifty, silence.data(), silence.data(), expMainL.data(), expMainR.data(), n);
    ref::extraHeat (refHeat, 50.0f, expMainL.data(), expMainR.data(), expMainL.data(), expMainR.data(), n);
    ref::warmth (refWarmth, context, refFifty, silence.data(), silence.data(), expWorkL.data(), expWorkR.data(), n);

    for (const auto* pair : { &mainL, &mainR, &workL, &workR })
    {
        const auto& channel = *pair;
        EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float v) { return v != 0.0f; }));
        EXPECT_LT (peakOf (channel.data(), channel.size()), 1e-6);
    }

    // Relative to the level of this very quiet signal.
    EXPECT_TRUE (blocksMatch (mainL, expMainL, 1e-6 * peakOf (expMainL.data(), expMainL.size())));
    EXPECT_TRUE (blocksMatch (mainR, expMainR, 1e-6 * peakOf (expMainR.data(), expMainR.size())));
    EXPECT_TRUE (blocksMatch (workL, expWorkL, 1e-6 * peakOf (expWorkL.data(), expWorkL.size())));
    EXPECT_TRUE (blocksMatch (workR, expWorkR, 1e-6 * peakOf (expWorkR.data(), expWorkR.size())));
}

TEST (Stages, SecondPreparationClearsTheMemoriesOfDriveAndWarmth)
{
    // After prepare, a stage must behave exactly like a fresh one given the same random numbers.
    TestSignal first (900), second (600);

    auto runDrive = [] (DriveStageState& state, TestSignal& signal) {
        Smoothed value;
        value.setCurrentAndTargetValue (80.0f);
        float* io[2] = { signal.left.data(), signal.right.data() };
        const float* in[2] = { io[0], io[1] };
        processDriveStage (state, value, in, io, (int) signal.left.size());
    };

    auto runWarmth = [] (WarmthStageState& state, TestSignal& signal) {
        Smoothed value;
        value.setCurrentAndTargetValue (80.0f);
        float* io[2] = { signal.left.data(), signal.right.data() };
        const float* in[2] = { io[0], io[1] };
        processWarmthStage (state, value, in, io, (int) signal.left.size());
    };

    DriveStageState usedDrive, freshDrive;
    WarmthStageState usedWarmth, freshWarmth;
    usedDrive.prepare (48000.0);
    usedWarmth.prepare();
    runDrive (usedDrive, first);
    runWarmth (usedWarmth, first);

    usedDrive.prepare (48000.0);
    usedWarmth.prepare();
    freshDrive.prepare (48000.0);
    freshWarmth.prepare();

    auto usedOut = second, freshOut = second;
    makeMatchingContext();
    runDrive (usedDrive, usedOut);
    runWarmth (usedWarmth, usedOut);
    makeMatchingContext();
    runDrive (freshDrive, freshOut);
    runWarmth (freshWarmth, freshOut);

    EXPECT_EQ (usedOut.left, freshOut.left);
    EXPECT_EQ (usedOut.right, freshOut.right);
}

//==============================================================================
TEST (Stages, BrokenParameterValuesNeverReachTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (const float bad : { nan, inf, -inf, -40.0f, 1.0e9f, 250.0f })
    {
        SCOPED_TRACE (bad);
        Smoothed value;
        value.setCurrentAndTargetValue (bad);

        PreparedStages stages;
        auto& [drive, heat, warmth] = stages;

        TestSignal signal (512);
        float* io[2] = { signal.left.data(), signal.right.data() };
        const float* in[2] = { io[0], io[1] };
        processDriveStage (drive, value, in, io, 512);
        processExtraHeatStage (heat, value, in, io, 512);
        processWarmthStage (warmth, value, in, io, 512);

        for (const auto* channel : { &signal.left, &signal.right })
        {
            EXPECT_TRUE (std::all_of (channel->begin(), channel->end(), [] (float v) { return std::isfinite (v); }));
            EXPECT_LT (peakOf (channel->data(), channel->size()), 4.0);
        }
    }
}
