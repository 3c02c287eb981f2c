/*
 * Checks a low-frequency oscillator against curves worked out by hand: its shapes, its sync, shot
 * and free modes, and its rate, amplitude, quadrature output and skipping. The helpers configure
 * the oscillator and collect its output, and sample indices stand for phases because the usual
 * cycle is exactly 1000 samples. Settings go in first, update() applies them, start() sets it
 * running, and each render() returns the value at the current phase before moving on. The held
 * shapes have no fixed curve, so they are judged by how long a value lasts and by its range. The
 * skip tests run two oscillators side by side and compare their internal state.
 */
#include "dsp/CLFO.h"

#include "support/AllocationCounter.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{

// 48 Hz at 48 kHz: one cycle is 1000 samples, so sample n reads phase n / 1000.
constexpr double kRate = 48000.0;
constexpr double kCycleHz = 48.0;
// Has to equal kRate / kCycleHz, 48000 / 48; the tests use it as an index and as a sample count.
constexpr int kCycle = 1000;

// update() comes last because it works from the fields set before it, and it may change the mode
// for a held shape. Amplitude and pulse width are left alone, so a test can set them beforehand.
// The oscillator is not started here.
void setUp(CLFO& lfo, unsigned shape, unsigned mode, double rateHz = kCycleHz,
           double sampleRate = kRate)
{
    lfo.setSampleRate(sampleRate);
    lfo.m_uWaveform = shape;
    lfo.m_uLfoMode = mode;
    lfo.m_dBaseFreq = rateHz;
    lfo.update();
}

// With quad given, the vector is resized to count and filled alongside the main output; without it
// render() gets a null pointer. The oscillator keeps its phase, so a second call continues where
// the first ended.
std::vector<double> renderN(CLFO& lfo, int count, std::vector<double>* quad = nullptr)
{
    std::vector<double> out(count);
    if (quad)
        quad->assign(count, 0.0);
    for (int n = 0; n < count; ++n)
        out[n] = lfo.render(quad ? &(*quad)[n] : nullptr);
    return out;
}

struct Probe
{
    int sample;
    double expected;
};

// The range is listed apart from the probes because a shape can cover a different span as a
// one-shot: the rising saw goes from -1 to 1 in sync mode, but from -1 to 0 in shot mode.
struct ShapeCase
{
    const char* name;
    unsigned shape;
    unsigned mode;
    std::vector<Probe> probes; // sample index within the first cycle -> value
    double minimum;            // over a cycle
    double maximum;
};

// Two tests share this fixture, so every shape case is checked both for its curve within a cycle
// and for its behaviour over three.
class CLFOShape : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(CLFOShape, FollowsItsCurveOverOneCycle)
{
    const ShapeCase& c = GetParam();
    CLFO lfo;
    setUp(lfo, c.shape, c.mode);
    lfo.start();
    const std::vector<double> out = renderN(lfo, kCycle);
    // The parabolic sine's rounded constants leave it within 1.3e-7 of its ideal values.
    for (const Probe& p : c.probes)
        EXPECT_NEAR(out[p.sample], p.expected, 1e-6) << c.name << " at sample " << p.sample;
    // The samples do not reach the far end of a ramp: the rising saw's last one is at phase 0.999
    // and reads 2 * 0.999 - 1 = 0.998, which is 0.002 short of 1. The tolerance has to cover that.
    EXPECT_NEAR(*std::min_element(out.begin(), out.end()), c.minimum, 2.5e-3) << c.name;
    EXPECT_NEAR(*std::max_element(out.begin(), out.end()), c.maximum, 2.5e-3) << c.name;
}

TEST_P(CLFOShape, RepeatsEveryCycleUntilStoppedUnlessOneShot)
{
    const ShapeCase& c = GetParam();
    CLFO lfo;
    setUp(lfo, c.shape, c.mode);
    lfo.start();
    // Three cycles show that a one-shot stays silent and does not come back a cycle later, and
    // that the other modes do not drift.
    const std::vector<double> out = renderN(lfo, 3 * kCycle);
    for (int n = 0; n < kCycle; ++n)
    {
        if (c.mode == CLFO::kShot)
        {
            // One cycle per note: the wrap stops it and it stays silent.
            ASSERT_EQ(out[kCycle + n], 0.0) << c.name << " sample " << kCycle + n;
            ASSERT_EQ(out[2 * kCycle + n], 0.0) << c.name << " sample " << 2 * kCycle + n;
        }
        else
        {
            // The phase is built up step by step, so later cycles match the first within rounding
            // and not bit for bit.
            ASSERT_NEAR(out[kCycle + n], out[n], 1e-9) << c.name << " sample " << n;
            ASSERT_NEAR(out[2 * kCycle + n], out[n], 1e-9) << c.name << " sample " << n;
        }
    }
    // The silence of a one-shot comes with a cleared running flag, so the oscillator can be seen
    // to have stopped and not just to output 0.
    EXPECT_EQ(lfo.m_bRunning, c.mode != CLFO::kShot) << c.name;
}

// Expected value of the expo shape a tenth of the way through its cycle, at sample 100 of 1000.
const double kFiveTwelfths = 5.0 / 12.0;

// The square is probed on either side of its edge and not at sample 500, where rounding of the
// phase could decide the value. One-shot saws and triangles cover half the span: at sample 500 the
// rising saw reads 0 in sync mode but -0.5 as a one-shot. A shape number past the last one gives
// constant 0 and still counts as running.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CLFOShape,
    ::testing::Values(
        ShapeCase{"sine",
                  CLFO::kSine,
                  CLFO::kSync,
                  {{0, 0.0}, {250, 1.0}, {500, 0.0}, {750, -1.0}},
                  -1.0,
                  1.0},
        ShapeCase{"usaw",
                  CLFO::kUpSaw,
                  CLFO::kSync,
                  {{0, -1.0}, {250, -0.5}, {500, 0.0}, {750, 0.5}},
                  -1.0,
                  1.0},
        ShapeCase{
            "dsaw", CLFO::kDownSaw, CLFO::kSync, {{0, 1.0}, {250, 0.5}, {750, -0.5}}, -1.0, 1.0},
        ShapeCase{"tri",
                  CLFO::kTriangle,
                  CLFO::kSync,
                  {{0, 1.0}, {250, 0.0}, {500, -1.0}, {750, 0.0}},
                  -1.0,
                  1.0},
        ShapeCase{"square",
                  CLFO::kSquare,
                  CLFO::kSync,
                  {{0, 1.0}, {499, 1.0}, {501, -1.0}, {999, -1.0}},
                  -1.0,
                  1.0},
        ShapeCase{
            "expo", CLFO::kExpo, CLFO::kSync, {{0, 1.0}, {3, 1.0}, {100, kFiveTwelfths}}, 0.0, 1.0},
        ShapeCase{"sine_shot", CLFO::kSine, CLFO::kShot, {{250, 1.0}, {750, -1.0}}, -1.0, 1.0},
        ShapeCase{"usaw_shot", CLFO::kUpSaw, CLFO::kShot, {{0, -1.0}, {500, -0.5}}, -1.0, 0.0},
        ShapeCase{"dsaw_shot", CLFO::kDownSaw, CLFO::kShot, {{0, 1.0}, {500, 0.5}}, 0.0, 1.0},
        ShapeCase{"tri_shot",
                  CLFO::kTriangle,
                  CLFO::kShot,
                  {{0, 1.0}, {250, 0.5}, {500, 0.0}, {750, 0.5}},
                  0.0,
                  1.0},
        ShapeCase{"square_shot", CLFO::kSquare, CLFO::kShot, {{0, 1.0}, {501, -1.0}}, -1.0, 1.0},
        ShapeCase{
            "expo_shot", CLFO::kExpo, CLFO::kShot, {{0, 1.0}, {100, kFiveTwelfths}}, 0.0, 1.0},
        ShapeCase{"beyond_last_shape", 8u, CLFO::kSync, {{0, 0.0}, {500, 0.0}}, 0.0, 0.0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CLFOTest, ExpoIsContinuousWhereItsLogBranchStarts)
{
    // The flat start and the logarithmic fall meet at 1: no step at 0.4 % of the cycle.
    CLFO lfo;
    // At 1 Hz and 100000 samples per second, sample n is at phase n / 100000. The change of branch
    // at 0.4 % falls near sample 400, and 1000 samples cover the first hundredth of the cycle.
    setUp(lfo, CLFO::kExpo, CLFO::kSync, 1.0, 100000.0);
    lfo.start();
    const std::vector<double> out = renderN(lfo, 1000);
    for (int n = 1; n < 1000; ++n)
        ASSERT_LT(std::fabs(out[n] - out[n - 1]), 2e-3) << "sample " << n;
    // Sample 398 is still on the flat part and exactly 1; sample 420, at phase 0.0042, has begun
    // to fall.
    EXPECT_EQ(out[398], 1.0);
    EXPECT_LT(out[420], 1.0);
}

TEST(CLFOTest, PulseWidthMovesTheSquareEdge)
{
    CLFO lfo;
    // A percentage of the cycle: 25 puts the edge at sample 250. It is set before setUp() so that
    // update() already finds it.
    lfo.m_dPulseWidthControl = 25.0;
    setUp(lfo, CLFO::kSquare, CLFO::kSync);
    lfo.start();
    const std::vector<double> out = renderN(lfo, kCycle);
    // The checks leave a small gap around sample 250, so rounding of the phase at the edge cannot
    // fail them.
    EXPECT_EQ(out[249], 1.0);
    EXPECT_EQ(out[252], -1.0);
}

TEST(CLFOTest, RateMatchesTheSetFrequency)
{
    struct Case
    {
        const char* name;
        double rateHz;
        double sampleRate;
        unsigned shape;
    };
    const Case cases[] = {
        {"sine_0.5Hz_44k", 0.5, 44100.0, CLFO::kSine},
        {"tri_2.5Hz_96k", 2.5, 96000.0, CLFO::kTriangle},
        {"usaw_13Hz_44k", 13.0, 44100.0, CLFO::kUpSaw},
        {"square_120Hz_96k", 120.0, 96000.0, CLFO::kSquare},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLFO lfo;
        setUp(lfo, c.shape, CLFO::kSync, c.rateHz, c.sampleRate);
        lfo.start();
        // Eight seconds hold four whole cycles even at 0.5 Hz, enough crossings to measure the
        // slowest rate to within 0.1 %.
        const std::vector<double> out = renderN(lfo, static_cast<int>(8.0 * c.sampleRate));
        EXPECT_NEAR(korvane::test::zeroCrossingHz(out, c.sampleRate), c.rateHz, c.rateHz * 1e-3);
    }
}

// The two factors multiply: a sine with peak 1, amplitude 0.5 and modulation input 0.5 peaks at
// 0.25.
TEST(CLFOTest, AmplitudeAndAmpModScaleTheOutput)
{
    CLFO lfo;
    lfo.m_dAmplitude = 0.5;
    setUp(lfo, CLFO::kSine, CLFO::kSync);
    lfo.start();
    lfo.m_dAmpModInput = 0.5;
    const std::vector<double> out = renderN(lfo, kCycle);
    EXPECT_NEAR(korvane::test::peak(out), 0.25, 1e-6);
}

TEST(CLFOTest, QuadOutputRunsAQuarterCycleAhead)
{
    for (unsigned shape : {CLFO::kSine, CLFO::kUpSaw, CLFO::kTriangle, CLFO::kSquare})
    {
        SCOPED_TRACE("shape " + std::to_string(shape));
        CLFO lfo;
        // An amplitude other than 1 shows that the quadrature output is scaled like the main one.
        lfo.m_dAmplitude = 0.8;
        setUp(lfo, shape, CLFO::kSync);
        lfo.start();
        std::vector<double> quad;
        // Two cycles are rendered because the comparison looks 250 samples ahead: for the last n,
        // 999, it reads up to index 1250.
        const std::vector<double> out = renderN(lfo, 2 * kCycle, &quad);
        // Skip a sample either side of the steps, where the read phases differ by rounding.
        for (int n = 0; n < kCycle; ++n)
        {
            // The quadrature value at n has to equal the main output a quarter cycle, 250 samples,
            // later. Away from the steps neighbouring samples differ by less than 0.01, so the 0.1
            // limit leaves out only the jumps of the saw and the square.
            const int ahead = n + kCycle / 4;
            if (std::fabs(out[ahead] - out[ahead + 1]) < 0.1 &&
                std::fabs(out[ahead] - out[ahead - 1]) < 0.1)
            {
                ASSERT_NEAR(quad[n], out[ahead], 1e-9) << "sample " << n;
            }
        }
    }
}

TEST(CLFOTest, StoppedLfoOutputsZeroAndDoesNotAdvance)
{
    CLFO lfo;
    setUp(lfo, CLFO::kUpSaw, CLFO::kFree);
    lfo.start();
    renderN(lfo, 300);
    lfo.stop();
    // Starts away from 0 to show that a stopped oscillator writes silence to the quadrature output
    // too, and does not leave the old value there.
    double quad = 5.0;
    for (int n = 0; n < 500; ++n)
    {
        ASSERT_EQ(lfo.render(&quad), 0.0);
        ASSERT_EQ(quad, 0.0);
    }
    // Free mode resumes at the phase where it stopped: 300 samples into the cycle.
    lfo.start();
    // The 500 renders while stopped must not count: the phase is still 0.3, which gives -0.4.
    EXPECT_NEAR(lfo.render(nullptr), 2.0 * 0.3 - 1.0, 1e-9);
}

// After 600 samples the one-shot is still inside its cycle, so this is a restart in mid-run. Sync
// and shot return to phase 0, where the rising saw reads -1; free mode goes on at phase 0.6 and
// reads 0.2.
TEST(CLFOTest, StartRestartsSyncAndShotButNotFree)
{
    struct Case
    {
        const char* name;
        unsigned mode;
        double expectedAfterRestart; // usaw in its mode
    };
    const Case cases[] = {
        {"sync_restarts", CLFO::kSync, -1.0},
        {"shot_restarts", CLFO::kShot, -1.0},
        {"free_continues", CLFO::kFree, 2.0 * 0.6 - 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLFO lfo;
        setUp(lfo, CLFO::kUpSaw, c.mode);
        lfo.start();
        renderN(lfo, 600);
        lfo.start();
        EXPECT_NEAR(lfo.render(nullptr), c.expectedAfterRestart, 1e-9);
    }
}

TEST(CLFOTest, ShotRunsAgainAfterTheNextStart)
{
    CLFO lfo;
    setUp(lfo, CLFO::kDownSaw, CLFO::kShot);
    lfo.start();
    // Twice the length of the cycle, so the one-shot has certainly ended before it is started
    // again.
    renderN(lfo, 2 * kCycle);
    ASSERT_FALSE(lfo.m_bRunning);
    lfo.start();
    // One sample more than a cycle: index 999 is the last of the falling ramp at about 0.001, and
    // index 1000 is the exact 0 of the stopped oscillator.
    const std::vector<double> again = renderN(lfo, kCycle + 1);
    EXPECT_EQ(again[0], 1.0);
    EXPECT_NEAR(again[kCycle - 1], 0.0, 2e-3);
    EXPECT_EQ(again[kCycle], 0.0);
}

// Lengths of the runs of equal consecutive values, leaving out the last, unfinished run.
std::vector<int> holdLengths(const std::vector<double>& x)
{
    // A length is stored only when the next value differs, so the run still open at the end is
    // dropped. An empty or constant input gives no lengths.
    std::vector<int> lengths;
    int run = 1;
    for (std::size_t n = 1; n < x.size(); ++n)
    {
        // Exact comparison works because a held value is repeated unchanged. Two equal draws in a
        // row would count as one long hold.
        if (x[n] == x[n - 1])
        {
            ++run;
            continue;
        }
        lengths.push_back(run);
        run = 1;
    }
    return lengths;
}

TEST(CLFOTest, SampleAndHoldKeepsEachValueForACycle)
{
    struct Case
    {
        const char* name;
        unsigned shape;
        double rateHz;
        double sampleRate;
        double samplesPerCycle;
        int holdSamples; // a fractional cycle length rounds up: the remainder is dropped
    };
    // In the fractional case 96048 / 96 gives 1000.5 samples per cycle, and every full hold must
    // last 1001. Holds that alternated between 1000 and 1001 would fail.
    const Case cases[] = {
        {"rsh_1Hz_44k", CLFO::kRandomHold, 1.0, 44100.0, 44100.0, 44100},
        {"qrsh_1Hz_44k", CLFO::kPseudoRandomHold, 1.0, 44100.0, 44100.0, 44100},
        {"rsh_fractional_cycle", CLFO::kRandomHold, 96.0, 96000.0 + 48.0, 1000.5, 1001},
        {"qrsh_20Hz_96k", CLFO::kPseudoRandomHold, 20.0, 96000.0, 4800.0, 4800},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLFO lfo;
        lfo.m_dAmplitude = 1.0;
        setUp(lfo, c.shape, CLFO::kSync, c.rateHz, c.sampleRate);
        lfo.start();
        const int holds = 6;
        // The ten extra samples make up for holds longer than the nominal cycle: six of 1001 take
        // 6006 samples, while 6 * 1000.5 is only 6003.
        const std::vector<double> out =
            renderN(lfo, static_cast<int>(holds * c.samplesPerCycle) + 10);
        const std::vector<int> lengths = holdLengths(out);
        // The lengths are indexed below, so too few of them stop the test here. Six cycles give at
        // least five finished holds.
        ASSERT_GE(lengths.size(), static_cast<std::size_t>(holds - 1));
        // The first hold starts on the sample of the first draw, so it may be one shorter.
        EXPECT_NEAR(lengths.front(), c.holdSamples, 1);
        for (std::size_t k = 1; k < lengths.size(); ++k)
            EXPECT_EQ(lengths[k], c.holdSamples) << "hold " << k;
        // The pseudo-noise register's 31-bit seed takes two steps to shift down to 29 bits,
        // so the first value drawn after seeding may lie above 1; later ones stay in range.
        const std::set<double> values(out.begin() + lengths.front(), out.end());
        // Leaving out the first hold, five values are expected; asking for four tolerates one
        // chance repeat but not an output that is stuck.
        EXPECT_GE(values.size(), static_cast<std::size_t>(holds - 2)) << "a new value each cycle";
        for (double v : values)
        {
            EXPECT_GE(v, -1.0);
            EXPECT_LE(v, 1.0);
        }
    }
}

// The mode is changed by update(), inside setUp(), before the oscillator is ever started. The
// other shapes keep the mode they were given.
TEST(CLFOTest, SampleAndHoldShapesForceFreeMode)
{
    struct Case
    {
        const char* name;
        unsigned shape;
        unsigned mode;
        unsigned expectedMode;
    };
    const Case cases[] = {
        {"rsh_from_sync", CLFO::kRandomHold, CLFO::kSync, CLFO::kFree},
        {"qrsh_from_shot", CLFO::kPseudoRandomHold, CLFO::kShot, CLFO::kFree},
        {"sine_keeps_sync", CLFO::kSine, CLFO::kSync, CLFO::kSync},
        {"expo_keeps_shot", CLFO::kExpo, CLFO::kShot, CLFO::kShot},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLFO lfo;
        setUp(lfo, c.shape, c.mode);
        EXPECT_EQ(lfo.m_uLfoMode, c.expectedMode);
    }

    // Forced free, a held value survives a note-on instead of being redrawn.
    CLFO lfo;
    // At 1 Hz a hold lasts 44100 samples. Only about 100 are rendered, so a changed value could
    // only come from the stop and start.
    setUp(lfo, CLFO::kRandomHold, CLFO::kSync, 1.0, 44100.0);
    lfo.start();
    const double held = renderN(lfo, 100).back();
    lfo.stop();
    lfo.start();
    EXPECT_EQ(lfo.render(nullptr), held);
}

// With rate 0 the phase never moves and a cycle has no finite length, a case where a division by
// the rate would show up as infinity or NaN. Each shape must simply repeat its first value.
TEST(CLFOTest, ZeroRateHoldsStillAndStaysFinite)
{
    for (unsigned shape = 0; shape <= CLFO::kPseudoRandomHold; ++shape)
    {
        SCOPED_TRACE("shape " + std::to_string(shape));
        CLFO lfo;
        setUp(lfo, shape, CLFO::kSync, 0.0);
        lfo.start();
        double quad = 0.0;
        const double first = lfo.render(&quad);
        for (int n = 0; n < 2000; ++n)
        {
            const double out = lfo.render(&quad);
            ASSERT_TRUE(std::isfinite(out));
            ASSERT_TRUE(std::isfinite(quad));
            ASSERT_EQ(out, first) << "sample " << n;
        }
    }
}

TEST(CLFOTest, NegativeRateRunsBackwards)
{
    CLFO lfo;
    setUp(lfo, CLFO::kUpSaw, CLFO::kSync, -kCycleHz);
    lfo.start();
    // Sample 0 is at phase 0 and reads -1. The next step goes below 0 and wraps to phase 0.999,
    // which reads 0.998; from there the rising saw falls and passes 0 at sample 500.
    const std::vector<double> out = renderN(lfo, 2 * kCycle + 1);
    // Falls through the cycle from the top after the first wrap.
    EXPECT_NEAR(out[1], 1.0 - 2.0 / kCycle, 1e-9);
    EXPECT_NEAR(out[500], 0.0, 1e-9);
    // The falling cycle is compared from sample 1 on, and the value after another 1000 samples
    // shows that the backward wrap loses no phase.
    EXPECT_NEAR(out[1 + kCycle], out[1], 1e-9);
    EXPECT_LT(out[600], out[500]);
}

TEST(CLFOTest, ResetLeavesAFreshLfo)
{
    CLFO used;
    setUp(used, CLFO::kTriangle, CLFO::kSync);
    used.start();
    // Changed on purpose along with the phase: the comparison below fails if reset() leaves the
    // modulation input at 0.3.
    used.m_dAmpModInput = 0.3;
    renderN(used, 1234);
    used.reset();
    CLFO fresh;
    setUp(fresh, CLFO::kTriangle, CLFO::kSync);
    // The flag is set directly because start() would itself restart the phase in sync mode and so
    // hide a phase that reset() had left behind.
    used.m_bRunning = fresh.m_bRunning = true;
    EXPECT_EQ(renderN(used, 2 * kCycle), renderN(fresh, 2 * kCycle));
}

// An LFO whose output nothing reads is skipped instead of rendered; from the outside it must
// not be told apart from one rendered all along: same phase, same draws, same ended cycle.
struct SkipCase
{
    const char* name;
    unsigned shape;
    unsigned mode;
    double rateHz;
};

// GoogleTest finds this by name and prints the case's name on a failure, instead of the raw bytes
// of the struct.
void PrintTo(const SkipCase& c, std::ostream* os)
{
    *os << c.name;
}

class CLFOSkip : public ::testing::TestWithParam<SkipCase>
{
};

// Two oscillators go through the same script; where it says skip, one renders every sample and the
// other makes a single skip() call. Outputs are compared on rendered samples, the internal state
// after each skip and each rendered sample.
TEST_P(CLFOSkip, SkippedSamplesLeaveItAsIfRendered)
{
    enum Action
    {
        kRender,
        kSkip,
        kStop,
        kStart
    };
    struct Step
    {
        Action action;
        int samples;
    };
    // The first skip crosses the end of the first cycle; later ones run while stopped, cover
    // exactly one cycle and a single sample.
    const Step script[] = {{kRender, 300}, {kSkip, 1400}, {kRender, 600},  {kStop, 0},
                           {kSkip, 500},   {kStart, 0},   {kRender, 1200}, {kSkip, kCycle},
                           {kRender, 10},  {kSkip, 1},    {kRender, 1}};
    const SkipCase& c = GetParam();
    CLFO rendered;
    CLFO skipped;
    // The register is set after start() and not before, since start() may overwrite it. Every
    // start in the script goes through here, so the two cannot drift apart through a random seed.
    const auto start = [](CLFO& lfo)
    {
        lfo.start();
        // A restart may reseed the pseudo-random register at random: both get the same seed.
        lfo.m_uNoiseRegister = 0x1234567u;
    };
    for (CLFO* lfo : {&rendered, &skipped})
    {
        lfo->m_dAmplitude = 0.7;
        setUp(*lfo, c.shape, c.mode, c.rateHz);
        start(*lfo);
    }
    const auto sameState = [&](int sample) -> testing::AssertionResult
    {
        // The phases are compared exactly: a skip that lands even a rounding error away from the
        // step-by-step sum fails. The hold counter and the noise register show that draws happened
        // on the same samples.
        if (skipped.m_dPhase != rendered.m_dPhase || skipped.m_bRunning != rendered.m_bRunning ||
            skipped.m_nHoldCounter != rendered.m_nHoldCounter ||
            skipped.m_uNoiseRegister != rendered.m_uNoiseRegister)
            return testing::AssertionFailure() << "states differ after sample " << sample;
        return testing::AssertionSuccess();
    };
    // Counts skipped samples as well, so a failure message gives the position in the whole script:
    // 300 after the first step, 1700 after the second.
    int sample = 0;
    for (const Step& step : script)
    {
        if (step.action == kStop || step.action == kStart)
        {
            for (CLFO* lfo : {&rendered, &skipped})
                step.action == kStop ? lfo->stop() : start(*lfo);
            continue;
        }
        // The states are compared once at the end of the skip, as skip() offers no view of the
        // samples in between.
        if (step.action == kSkip)
        {
            // The whole run in one call, as the synth skips between events.
            for (int n = 0; n < step.samples; ++n)
                rendered.render(nullptr);
            skipped.skip(static_cast<uint32_t>(step.samples));
            sample += step.samples;
            ASSERT_TRUE(sameState(sample));
            continue;
        }
        for (int n = 0; n < step.samples; ++n, ++sample)
        {
            double quad = 0.0;
            const double expected = rendered.render(&quad);
            double skippedQuad = 0.0;
            const double got = skipped.render(&skippedQuad);
            // White noise is drawn from one shared generator: its values differ between the
            // two, its draws fall on the same samples.
            if (c.shape != CLFO::kRandomHold)
            {
                ASSERT_EQ(got, expected) << "sample " << sample;
                ASSERT_EQ(skippedQuad, quad) << "sample " << sample;
            }
            ASSERT_TRUE(sameState(sample));
        }
    }
    // In shot mode the first cycle ends inside the 1400-sample skip, and the restarted one ends
    // within the 1200 rendered samples. Checking one oscillator is enough, since the states were
    // found equal just before.
    EXPECT_EQ(rendered.m_bRunning, c.mode != CLFO::kShot) << "the one cycle ended while skipped";
}

// At 47 Hz a cycle is about 1021.3 samples, so the skip of 1000 no longer covers a whole cycle and
// the holds do not line up with it. The negative rates make the skip wrap at the lower end of the
// phase.
INSTANTIATE_TEST_SUITE_P(
    ShapesAndModes, CLFOSkip,
    ::testing::Values(SkipCase{"sine_sync", CLFO::kSine, CLFO::kSync, kCycleHz},
                      SkipCase{"usaw_sync", CLFO::kUpSaw, CLFO::kSync, kCycleHz},
                      SkipCase{"dsaw_free", CLFO::kDownSaw, CLFO::kFree, kCycleHz},
                      SkipCase{"tri_free", CLFO::kTriangle, CLFO::kFree, kCycleHz},
                      SkipCase{"square_sync", CLFO::kSquare, CLFO::kSync, kCycleHz},
                      SkipCase{"expo_sync", CLFO::kExpo, CLFO::kSync, kCycleHz},
                      SkipCase{"sine_shot", CLFO::kSine, CLFO::kShot, kCycleHz},
                      SkipCase{"expo_shot", CLFO::kExpo, CLFO::kShot, kCycleHz},
                      SkipCase{"usaw_backwards_free", CLFO::kUpSaw, CLFO::kFree, -kCycleHz},
                      SkipCase{"tri_backwards_sync", CLFO::kTriangle, CLFO::kSync, -kCycleHz},
                      // Held shapes run free whatever the mode; 47 Hz: a fractional cycle.
                      SkipCase{"rsh", CLFO::kRandomHold, CLFO::kSync, kCycleHz},
                      SkipCase{"qrsh", CLFO::kPseudoRandomHold, CLFO::kSync, kCycleHz},
                      SkipCase{"qrsh_fractional_cycle", CLFO::kPseudoRandomHold, CLFO::kSync,
                               47.0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CLFOTest, RenderDoesNotAllocate)
{
    CLFO lfo;
    // setUp() and start() run inside the counted part too, so changing the shape or retriggering
    // must not allocate either.
    korvane::test::AllocationCounter counter;
    double quad = 0.0;
    for (unsigned shape = 0; shape <= CLFO::kPseudoRandomHold; ++shape)
    {
        // 500 Hz at 48000 Hz is 96 samples per cycle, so 500 renders include several wraps and new
        // draws of the held shapes.
        setUp(lfo, shape, CLFO::kSync, 500.0);
        lfo.start();
        for (int n = 0; n < 500; ++n)
            lfo.render(&quad);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
