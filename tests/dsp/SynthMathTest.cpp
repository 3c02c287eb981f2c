#include "dsp/SynthMath.h"

#include "support/Measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace
{

TEST(SynthMathTest, SemitonesToRatioIsExactAtZeroAndOctaves)
{
    EXPECT_EQ(semitonesToRatio(0.0), 1.0);
    EXPECT_DOUBLE_EQ(semitonesToRatio(12.0), 2.0);
    EXPECT_DOUBLE_EQ(semitonesToRatio(-12.0), 0.5);
    EXPECT_NEAR(semitonesToRatio(7.0), 1.4983070768766815, 1e-15); // equal-tempered fifth
}

// The pitch path may not change a single bit of what pow gave: compared over random
// exponents of every scale it meets (semitone offsets from cents to far outside the synth's
// range), near the boundaries of the 1/64 steps, and at the values pow must decide alone.
TEST(SynthMathTest, PowerOfTwoIsBitForBitWhatPowReturns)
{
    std::mt19937_64 random(2026);
    const auto expectSame = [](double y)
    {
        const double expected = std::pow(2.0, y);
        const double got = powerOfTwo(y);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(got)) << y;
        else
            ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected))
                << std::hexfloat << y;
    };
    for (const double range : {0.01, 1.0, 12.0, 100.0, 1000.0, 1100.0})
    {
        std::uniform_real_distribution<double> exponent(-range, range);
        for (int i = 0; i < 400000; ++i)
            expectSame(exponent(random));
    }
    std::uniform_real_distribution<double> tiny(-1e-12, 1e-12);
    for (int step = -64 * 12; step <= 64 * 12; ++step)
    {
        const double y = step / 64.0;
        for (const double near :
             {y, std::nextafter(y, -1e9), std::nextafter(y, 1e9), y + 1.0 / 128, y + tiny(random)})
            expectSame(near);
    }
    for (const double special :
         {0.0, -0.0, 1e-300, -1e-300, 1000.0, -1000.0, 1023.5, -1074.0, -1080.0, 1024.0, 1e300,
          -1e300, HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN()})
        expectSame(special);
}

TEST(SynthMathTest, NoteTableHitsReferencePitchesAndClampsOutOfRangeNotes)
{
    EXPECT_EQ(noteFrequency(69), 440.0f);
    EXPECT_EQ(noteFrequency(57), 220.0f);
    EXPECT_FLOAT_EQ(noteFrequency(60), 261.6256f);
    EXPECT_FLOAT_EQ(noteFrequency(0), 8.1758f);
    EXPECT_FLOAT_EQ(noteFrequency(127), 12543.854f);
    for (int n = 1; n < kNoteCount; ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_NEAR(noteFrequency(n) / noteFrequency(n - 1), std::pow(2.0, 1.0 / 12.0), 1e-6);
    }
    EXPECT_EQ(noteFrequency(-5), noteFrequency(0));
    EXPECT_EQ(noteFrequency(500), noteFrequency(127));
}

TEST(SynthMathTest, ParabolicSineFollowsTheSineClosely)
{
    // The given 4/pi^2 constant is 3e-8 short of the true value, hence the 1e-6 margins.
    EXPECT_NEAR(parabolicSine(0.0), 0.0, 1e-6);
    EXPECT_NEAR(parabolicSine(0.25), 1.0, 1e-6);
    EXPECT_NEAR(parabolicSine(0.5), 0.0, 1e-6);
    EXPECT_NEAR(parabolicSine(0.75), -1.0, 1e-6);
    double worst = 0.0;
    for (int i = 0; i < 10000; ++i)
    {
        const double phase = i / 10000.0;
        worst = std::max(worst, std::fabs(parabolicSine(phase) - std::sin(2.0 * M_PI * phase)));
    }
    // The refined parabola stays within about 0.1 % of full scale.
    EXPECT_LT(worst, 1.2e-3);
}

// Approaches +-0.5 without passing it; in single precision inputs beyond about 100 round onto
// it.
TEST(SynthMathTest, SoftSaturateIsOddMonotonicAndBoundedByHalf)
{
    EXPECT_EQ(softSaturate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(softSaturate(0.5f), 0.25f);
    EXPECT_FLOAT_EQ(softSaturate(1.0f), 0.4f);
    EXPECT_NEAR(softSaturate(1e-4f) / 1e-4f, 2.0f / 3.0f, 1e-4f); // small-signal slope
    float previous = softSaturate(-1000.0f);
    // Quarter steps from -1000 to 1000, counted so that no sum drifts past the end.
    for (int step = -4000; step <= 4000; ++step)
    {
        const float x = 0.25f * static_cast<float>(step);
        const float y = softSaturate(x);
        ASSERT_EQ(y, -softSaturate(-x)) << "x=" << x;
        ASSERT_GE(y, previous) << "x=" << x;
        ASSERT_LE(std::fabs(y), 0.5f) << "x=" << x;
        if (std::fabs(x) <= 10.0f)
        {
            ASSERT_LT(std::fabs(y), 0.5f) << "x=" << x;
        }
        previous = y;
    }
}

TEST(SynthMathTest, ClipNormalizeLimitsAndRescales)
{
    struct Case
    {
        double x, limit, expected;
    };
    const Case cases[] = {
        {0.97, 0.95, 1.0}, {-0.475, 0.95, -0.5}, {0.475, 0.95, 0.5}, {-5.0, 0.95, -1.0},
        {0.0, 0.95, 0.0},  {0.95, 0.95, 1.0},    {1e300, 0.5, 1.0},  {-1e300, 0.5, -1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " limit=" << c.limit);
        EXPECT_DOUBLE_EQ(clipNormalize(c.x, c.limit), c.expected);
    }
}

TEST(SynthMathTest, WhiteNoiseIsUniformOverMinusOneToOne)
{
    std::vector<double> x(200000);
    for (auto& v : x)
        v = whiteNoise();
    EXPECT_GE(*std::min_element(x.begin(), x.end()), -1.0);
    EXPECT_LE(*std::max_element(x.begin(), x.end()), 1.0);
    EXPECT_NEAR(korvane::test::mean(x), 0.0, 0.01);
    EXPECT_NEAR(korvane::test::rms(x), 1.0 / std::sqrt(3.0), 0.01); // uniform distribution
    EXPECT_LT(*std::min_element(x.begin(), x.end()), -0.999);
    EXPECT_GT(*std::max_element(x.begin(), x.end()), 0.999);
}

// A plug-in shares the C generator with the host: drawing noise or seeds must neither
// reseed it nor consume from it.
TEST(SynthMathTest, NoiseSourcesLeaveTheCRandomGeneratorAlone)
{
    std::srand(1234);
    const int expected[3] = {std::rand(), std::rand(), std::rand()};
    std::srand(1234);
    const int first = std::rand();
    for (int i = 0; i < 100; ++i)
    {
        whiteNoise();
        pseudoNoiseSeed();
    }
    EXPECT_EQ(first, expected[0]);
    EXPECT_EQ(std::rand(), expected[1]);
    EXPECT_EQ(std::rand(), expected[2]);
}

TEST(SynthMathTest, PseudoNoiseSeedsSpanTheRangeOfRandAndDiffer)
{
    unsigned highest = 0;
    std::vector<unsigned> seeds(1000);
    for (auto& s : seeds)
    {
        s = pseudoNoiseSeed();
        ASSERT_LE(s, 0x7FFFFFFFu);
        highest = std::max(highest, s);
    }
    EXPECT_GT(highest, 0x40000000u); // the top bit of the 31 is in use
    std::sort(seeds.begin(), seeds.end());
    EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end());
}

TEST(SynthMathTest, PseudoNoiseSettlesIntoMinusOneToOneOnceHighSeedBitsShiftOut)
{
    unsigned reg = 0x7FFFFFFFu; // the largest seed rand() can give
    EXPECT_GT(pseudoNoiseStep(reg), 1.0);
    std::vector<double> x(100000);
    for (auto& v : x)
        v = pseudoNoiseStep(reg);
    EXPECT_GE(*std::min_element(x.begin(), x.end()), -1.0);
    // 2^29 - 1 rounds to 2^29 in single precision, so the top value reads exactly 1.
    EXPECT_LE(*std::max_element(x.begin(), x.end()), 1.0);
    EXPECT_NEAR(korvane::test::mean(x), 0.0, 0.02);
    EXPECT_NEAR(korvane::test::rms(x), 1.0 / std::sqrt(3.0), 0.02);
    EXPECT_LT(reg, 1u << 29);
}

TEST(SynthMathTest, ResidualTablesHaveTheShapeOfAStepResidual)
{
    struct Case
    {
        const char* name;
        const double* table;
        double centre; // entry 2047
        double dip;    // lowest entry of the first half
    };
    const Case cases[] = {
        {"A (windowed, 2 lobes)", residualTableA(), 0.9990, -0.0275},
        {"B (main lobe)", residualTableB(), 0.99959, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.table[0], 0.0, 1e-9);
        EXPECT_NEAR(c.table[kResidualTableLength - 1], 0.0, 1e-9);
        EXPECT_NEAR(c.table[2047], c.centre, 5e-5);
        EXPECT_NEAR(c.table[2048], -c.centre, 5e-5);
        double worstAsymmetry = 0.0;
        for (int j = 0; j < kResidualTableLength; ++j)
            worstAsymmetry = std::max(
                worstAsymmetry, std::fabs(c.table[kResidualTableLength - 1 - j] + c.table[j]));
        EXPECT_LT(worstAsymmetry, 1e-9);
        EXPECT_NEAR(*std::min_element(c.table, c.table + 2048), c.dip, 1e-3);
    }
}

// Parameters the oscillators use: table A, falling edge, interpolated, 4 points per side.
double residualA(double phase, double increment)
{
    return stepResidual(residualTableA(), false, false, kResidualTableLength, phase, increment, 1.0,
                        4.0);
}

TEST(SynthMathTest, StepResidualActsOnlyNearTheEdge)
{
    const double d = 0.01;
    for (double phase : {0.04, 0.05, 0.5, 0.95, 0.96})
    {
        SCOPED_TRACE(phase);
        EXPECT_EQ(residualA(phase, d), 0.0);
    }
    EXPECT_NEAR(residualA(1.0 - 1e-7, d), -0.999, 1e-3); // just before the fall
    EXPECT_NEAR(residualA(1e-7, d), 0.999, 1e-3);        // just after it
    EXPECT_NE(residualA(0.035, d), 0.0);
    EXPECT_NE(residualA(0.965, d), 0.0);
}

TEST(SynthMathTest, StepResidualFlagsAndHeightScaleTheCorrection)
{
    const double* a = residualTableA();
    const double falling = residualA(0.995, 0.01);
    EXPECT_DOUBLE_EQ(stepResidual(a, true, false, kResidualTableLength, 0.995, 0.01, 1.0, 4.0),
                     -falling);
    EXPECT_DOUBLE_EQ(stepResidual(a, false, false, kResidualTableLength, 0.995, 0.01, 0.5, 4.0),
                     0.5 * falling);
    // Nearest entry sits within one table step of the interpolated value.
    EXPECT_NEAR(stepResidual(a, false, true, kResidualTableLength, 0.995, 0.01, 1.0, 4.0), falling,
                2e-3);
}

// Sweeping the phase through the edge window must give a smooth correction: any index slip
// would show as a jump between neighbouring phases.
TEST(SynthMathTest, StepResidualIsContinuousAcrossItsWindow)
{
    const double d = 0.01;
    double previous = residualA(0.95, d);
    double worstJump = 0.0;
    for (int i = 1; i <= 100000; ++i)
    {
        double phase = 0.95 + i * 1e-6;
        if (phase >= 1.0)
            phase -= 1.0;
        const double v = residualA(phase, d);
        // Skip the edge itself, where the residual jumps from -1 to +1.
        if (std::fabs(phase) > 2e-6 && std::fabs(phase - 1.0) > 2e-6)
            worstJump = std::max(worstJump, std::fabs(v - previous));
        previous = v;
    }
    EXPECT_LT(worstJump, 1e-3);
}

// A zero increment or out-of-range phase would divide by zero or index outside the table.
TEST(SynthMathTest, StepResidualIsZeroWhereItCannotApply)
{
    struct Case
    {
        const char* name;
        double phase, increment, points;
    };
    const Case cases[] = {
        {"zero increment, phase in range", 0.5, 0.0, 4.0},
        {"zero increment, phase below 0", -0.25, 0.0, 4.0},
        {"zero increment, phase 0", 0.0, 0.0, 4.0},
        {"negative increment", 0.999, -0.01, 4.0},
        {"no points", 0.999, 0.01, 0.0},
        {"phase far above 1", 7.5, 0.01, 4.0},
        {"phase below 0", -0.001, 0.01, 4.0},
        {"NaN phase", std::nan(""), 0.01, 4.0},
        {"NaN increment", 0.999, std::nan(""), 4.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool nearest : {false, true})
            EXPECT_EQ(stepResidual(residualTableA(), false, nearest, kResidualTableLength, c.phase,
                                   c.increment, 1.0, c.points),
                      0.0);
    }
    // The extremes of the window stay inside the table.
    EXPECT_TRUE(std::isfinite(residualA(1.0, 0.01)));
    EXPECT_TRUE(std::isfinite(residualA(0.0, 0.01)));
    EXPECT_TRUE(std::isfinite(residualA(0.0, 2.0)));
}

} // namespace
