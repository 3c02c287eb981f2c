/*
 * Drives a level detector with constant inputs and checks the envelope it returns. Each test sets
 * up a detector through init, then pushes samples through detect, mostly via feed, whose result is
 * the output of the last call. The detector keeps its envelope between calls, so the order of
 * feeds within a test matters.
 */
#include "dsp/CLevelDetector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

float feed(CLevelDetector& d, float x, int times)
{
    float out = 0.0f;
    for (int i = 0; i < times; ++i)
        out = d.detect(x);
    return out;
}

TEST(CLevelDetectorTest, SteadyInputsConvergeToTheirLevel)
{
    struct Case
    {
        const char* name;
        unsigned mode;
        bool log;
        float input, expected;
    };
    // The log cases map -60..0 dB linearly onto 0..1 and clamp below: -30 dB gives (60 - 30) / 60
    // = 0.5, and RMS 0.5 is -6.02 dB, so 53.98 / 60 = 0.89966.
    const Case cases[] = {
        {"peak, linear", CLevelDetector::kPeak, false, -0.5f, 0.5f},
        {"mean square, linear", CLevelDetector::kMeanSquare, false, 0.5f, 0.25f},
        {"RMS, linear", CLevelDetector::kRms, false, 0.5f, 0.5f},
        {"peak, log, full scale", CLevelDetector::kPeak, true, 1.0f, 1.0f},
        {"peak, log, -60 dB", CLevelDetector::kPeak, true, 0.001f, 0.0f},
        {"peak, log, -80 dB", CLevelDetector::kPeak, true, 0.0001f, 0.0f},
        {"peak, log, -30 dB", CLevelDetector::kPeak, true, 0.0316227766f, 0.5f},
        {"RMS, log, -6 dB", CLevelDetector::kRms, true, 0.5f, 0.8996566f},
        {"peak, above full scale", CLevelDetector::kPeak, false, 4.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLevelDetector d;
        d.init(20.0f, true, c.mode, 100.0f, 500.0f, c.log);
        EXPECT_NEAR(feed(d, c.input, 2000), c.expected, 1e-4f);
    }
}

TEST(CLevelDetectorTest, LogOutputOfSilenceIsZero)
{
    CLevelDetector d;
    d.init(20.0f, true, CLevelDetector::kPeak, 10.0f, 10.0f, true);
    EXPECT_EQ(d.detect(0.0f), 0.0f);
}

// With the analog convention the set time brings the envelope 63.3 % of the way; with the
// digital one 99 %.
TEST(CLevelDetectorTest, AttackAndReleaseTimesMatchTheirConvention)
{
    struct Case
    {
        const char* name;
        bool analog;
        float reachedAfterAttack, leftAfterRelease;
    };
    const Case cases[] = {
        {"analog", true, 0.633f, 0.367f},
        {"digital", false, 0.99f, 0.01f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLevelDetector d;
        // 1 kHz detection rate: 10 ms attack = 10 calls, 50 ms release = 50 calls.
        d.init(1000.0f, c.analog, CLevelDetector::kPeak, 10.0f, 50.0f, false);
        EXPECT_NEAR(feed(d, 1.0f, 10), c.reachedAfterAttack, 1e-3f);
        // Settles the envelope at 1 first, so that what remains after the release reads directly
        // as a fraction.
        feed(d, 1.0f, 1000);
        EXPECT_NEAR(feed(d, 0.0f, 50), c.leftAfterRelease, 1e-3f);
    }
}

TEST(CLevelDetectorTest, ZeroTimesFollowTheInputAtOnce)
{
    CLevelDetector d;
    d.init(20.0f, true, CLevelDetector::kPeak, 0.0f, 0.0f, false);
    EXPECT_EQ(d.detect(0.7f), 0.7f);
    EXPECT_EQ(d.detect(0.2f), 0.2f);
}

TEST(CLevelDetectorTest, ResetAndInitRestartFromZero)
{
    CLevelDetector d;
    // A 100 ms attack spans two calls at 20 Hz, so the first output falls well short of the level
    // 100 calls reach; any leftover envelope would show.
    d.init(20.0f, true, CLevelDetector::kPeak, 100.0f, 10000.0f, false);
    const float first = d.detect(1.0f);
    feed(d, 1.0f, 100);
    d.reset();
    EXPECT_EQ(d.detect(1.0f), first);
    feed(d, 1.0f, 100);
    d.init(20.0f, true, CLevelDetector::kPeak, 100.0f, 10000.0f, false);
    EXPECT_EQ(d.detect(1.0f), first);
}

TEST(CLevelDetectorTest, TinyLevelsFlushToZeroAndNaNDoesNotStick)
{
    CLevelDetector d;
    d.init(20.0f, false, CLevelDetector::kPeak, 1.0f, 1000.0f, false);
    d.detect(1e-30f);
    // A decaying envelope can round to the same subnormal forever, hence the exact comparison with
    // zero.
    EXPECT_EQ(feed(d, 0.0f, 20000), 0.0f);
    EXPECT_EQ(std::fpclassify(d.m_fEnvelope), FP_ZERO);
    // A NaN kept in the recursive envelope would spoil every later output.
    d.detect(std::nanf(""));
    EXPECT_FALSE(std::isnan(d.m_fEnvelope));
    EXPECT_NEAR(feed(d, 0.5f, 2000), 0.5f, 1e-4f);
}

} // namespace
