#include <gtest/gtest.h>

#include "cmn/spectrum/MovingAverageBuffer.h"

#include <random>

namespace
{
juce::AudioBuffer<float> frame (std::initializer_list<float> values)
{
    juce::AudioBuffer<float> b (1, (int) values.size());
    int i = 0;
    for (float v : values)
        b.setSample (0, i++, v);
    return b;
}
}

TEST (MovingAverageBuffer, SlotZeroIsTheMeanOfTheLastInputsDividedByTheirLength)
{
    cmn::MovingAverageBuffer average;
    average.setSize (6, 2);

    const float inputs[7][2] = { { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 }, { 9, 10 }, { 11, 12 }, { 13, 14 } };

    for (int pushed = 1; pushed <= 7; ++pushed)
    {
        average.push (frame ({ inputs[pushed - 1][0], inputs[pushed - 1][1] }));

        for (int s = 0; s < 2; ++s)
        {
            double sum = 0.0;
            for (int i = std::max (0, pushed - 5); i < pushed; ++i)
                sum += inputs[i][s];
            EXPECT_NEAR (average.getAverage (s), sum / 5.0 / 2.0, 1.0e-5) << pushed << " " << s;
        }
    }
}

TEST (MovingAverageBuffer, OneValueSlotsGiveTheMeanOfTheLastTwo)
{
    cmn::MovingAverageBuffer average;
    average.setSize (3, 1);

    average.pushValue (0.4f);
    EXPECT_FLOAT_EQ (average.getAverage (0), 0.2f);
    average.pushValue (0.8f);
    EXPECT_FLOAT_EQ (average.getAverage (0), 0.6f);
    average.pushValue (0.2f);
    EXPECT_FLOAT_EQ (average.getAverage (0), 0.5f);
}

TEST (MovingAverageBuffer, SetSizeClearsEverything)
{
    cmn::MovingAverageBuffer average;
    average.setSize (3, 1);
    average.pushValue (1.0f);
    average.pushValue (1.0f);

    average.setSize (3, 1);
    EXPECT_EQ (average.getAverage (0), 0.0f);
    average.pushValue (1.0f);
    EXPECT_FLOAT_EQ (average.getAverage (0), 0.5f);

    average.setSize (6, 4);
    EXPECT_EQ (average.getNumSlots(), 6);
    EXPECT_EQ (average.getNumSamples(), 4);
    EXPECT_EQ (average.getAverage (3), 0.0f);
}

TEST (MovingAverageBuffer, LongLoudHistoryLeavesNoResidueOverSilence)
{
    cmn::MovingAverageBuffer average;
    average.setSize (6, 64);

    std::mt19937 generator (3);
    std::uniform_real_distribution<float> loud (0.0f, 10000.0f);
    juce::AudioBuffer<float> input (1, 64);

    for (int i = 0; i < 20000; ++i)
    {
        for (int s = 0; s < 64; ++s)
            input.setSample (0, s, loud (generator));
        average.push (input);
    }

    input.clear();
    for (int i = 0; i < 5; ++i)
        average.push (input);

    for (int s = 0; s < 64; ++s)
        EXPECT_EQ (average.getAverage (s), 0.0f) << s;
}
