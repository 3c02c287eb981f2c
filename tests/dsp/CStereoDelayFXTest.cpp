/*
 * Checks a stereo delay effect and the single delay line under it with impulses, ramps and seeded
 * noise, whose outputs can be worked out in advance. The effect tests prepare a rate, set the
 * public parameter fields, call updateDelays and then feed one frame at a time, looking at where
 * the echoes land and how loud they are. The fixture tests drive one line directly and compare it
 * with a formula or with a second line run as a reference. Samples held in a line carry over from
 * one call to the next, so set-up, delay changes and rendering have to come in the order shown.
 */
#include "dsp/CStereoDelayFX.h"
#include "dsp/CDelayLine.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace
{

struct StereoOut
{
    std::vector<double> left;
    std::vector<double> right;
};

// Runs the delay over an impulse on the chosen inputs at frame 0.
StereoOut renderImpulse(CStereoDelayFX& fx, int frames, bool leftImpulse, bool rightImpulse)
{
    StereoOut out{std::vector<double>(frames), std::vector<double>(frames)};
    for (int n = 0; n < frames; ++n)
    {
        const double inL = n == 0 && leftImpulse ? 1.0 : 0.0;
        const double inR = n == 0 && rightImpulse ? 1.0 : 0.0;
        // Nothing is cleared before the loop, so a second call on the same effect carries on from
        // what its lines still hold. Several tests depend on this to listen for leftovers or to
        // chain segments.
        fx.process(&inL, &inR, &out.left[n], &out.right[n]);
    }
    return out;
}

// Brings an effect to a known state. The delay and ratio fields are only stored when assigned, so
// updateDelays has to come after them, and after prepare, which supplies the rate used to turn
// milliseconds into samples.
void setUp(CStereoDelayFX& fx, double sampleRate, double delay_ms, double feedback_pct, double wet,
           double ratio = 0.0)
{
    fx.prepare(sampleRate);
    fx.m_dDelay_ms = delay_ms;
    fx.m_dFeedback_pct = feedback_pct;
    fx.m_dWetMix = wet;
    fx.m_dDelayRatio = ratio;
    fx.updateDelays();
}

// Positions of the samples whose magnitude exceeds a threshold.
std::vector<int> nonZeroPositions(const std::vector<double>& x)
{
    // The 1e-9 threshold separates echoes from rounding residue, so a result lists only impulse
    // positions. A silent signal gives an empty vector.
    std::vector<int> positions;
    for (int n = 0; n < static_cast<int>(x.size()); ++n)
        if (std::fabs(x[n]) > 1e-9)
            positions.push_back(n);
    return positions;
}

// Pins down the echo series for one impulse: the dry sample at full level, the first echo at the
// wet level, and each later echo multiplied once more by the feedback. With wet 0.5 and 50 %
// feedback that is 1, 0.5, 0.25, 0.125.
TEST(CStereoDelayFXTest, ImpulseEchoesAtTheDelayScaledByWetThenFeedback)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        double delay_ms;
        double feedback_pct;
        double wet;
        int delaySamples;
    };
    const Case cases[] = {
        {"500ms_44k", 44100.0, 500.0, 50.0, 0.5, 22050},
        {"250ms_96k", 96000.0, 250.0, 30.0, 0.8, 24000},
        {"1ms_48k_no_feedback", 48000.0, 1.0, 0.0, 0.99, 48},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStereoDelayFX fx;
        setUp(fx, c.sampleRate, c.delay_ms, c.feedback_pct, c.wet);
        // Long enough to include the third echo at three delays and short enough to end before the
        // fourth: with 48 samples the render is 154 frames, and a fourth echo would fall at 192.
        const int frames = 3 * c.delaySamples + 10;
        const StereoOut out = renderImpulse(fx, frames, true, false);

        const double fb = c.feedback_pct / 100.0;
        std::vector<int> expected{0, c.delaySamples};
        // Without feedback the line returns the impulse once, so positions two and three delays
        // out must stay empty.
        if (fb > 0.0)
            expected.insert(expected.end(), {2 * c.delaySamples, 3 * c.delaySamples});
        EXPECT_EQ(nonZeroPositions(out.left), expected);
        EXPECT_EQ(out.left[0], 1.0) << "the dry signal passes at full level";
        EXPECT_NEAR(out.left[c.delaySamples], c.wet, 1e-7);
        if (fb > 0.0)
        {
            const auto delay = static_cast<size_t>(c.delaySamples);
            // The wet level scales the output and not the loop, so it appears once however often
            // the echo has gone round. For the second case this echo is 0.8 * 0.3 = 0.24 and the
            // next is 0.072.
            EXPECT_NEAR(out.left[2 * delay], c.wet * fb, 1e-7);
            EXPECT_NEAR(out.left[3 * delay], c.wet * fb * fb, 1e-7);
        }
        EXPECT_TRUE(nonZeroPositions(out.right).empty()) << "nothing leaks into the right side";
    }
}

// The sign of the ratio picks the side and its magnitude multiplies that side's delay: -0.9 gives
// the left 17640 * 0.9 = 15876 samples and leaves the right alone. Zero is a case of its own that
// scales neither side, not a delay of zero.
TEST(CStereoDelayFXTest, RatioShortensOneSide)
{
    struct Case
    {
        const char* name;
        double ratio;
        int leftSamples;
        int rightSamples;
    };
    // 400 ms at 44.1 kHz is 17640 samples.
    const Case cases[] = {
        {"minus_half_shortens_left", -0.5, 8820, 17640},
        {"plus_half_shortens_right", 0.5, 17640, 8820},
        {"zero_keeps_both", 0.0, 17640, 17640},
        {"minus_0.9", -0.9, 15876, 17640},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStereoDelayFX fx;
        // Feedback is off so that each side holds a single echo. Otherwise a side shortened to
        // 8820 samples would sound again at 17640, inside the 20000 frames.
        setUp(fx, 44100.0, 400.0, 0.0, 0.5, c.ratio);
        const StereoOut out = renderImpulse(fx, 20000, true, true);
        EXPECT_EQ(nonZeroPositions(out.left), (std::vector<int>{0, c.leftSamples}));
        EXPECT_EQ(nonZeroPositions(out.right), (std::vector<int>{0, c.rightSamples}));
    }
}

TEST(CStereoDelayFXTest, FullBufferDelayReturnsTheOldestInput)
{
    // 2000 ms fills the two-second buffer: the read tap sits on the slot about to be written.
    CStereoDelayFX fx;
    setUp(fx, 44100.0, 2000.0, 0.0, 0.5);
    EXPECT_EQ(fx.m_LeftDelay.m_nBufferSize, 88200);
    // Equal indices mean a delay of a whole buffer here, not of nothing, so the read has to happen
    // before the write replaces the slot.
    EXPECT_EQ(fx.m_LeftDelay.m_nReadIndex, fx.m_LeftDelay.m_nWriteIndex);

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    // One full pass over the buffer plus 500 frames, so the delayed signal is really heard after
    // the indices have wrapped.
    const int frames = 88200 + 500;
    std::vector<double> input(frames);
    for (double& x : input)
        x = dist(rng);
    for (int n = 0; n < frames; ++n)
    {
        double outL = 0.0;
        double outR = 0.0;
        fx.process(&input[n], &input[n], &outL, &outR);
        // During the first 88200 frames the tap meets only the zeros left by prepare, so the
        // output is the dry input alone.
        const double delayed = n >= 88200 ? input[n - 88200] : 0.0;
        ASSERT_NEAR(outL, input[n] + 0.5 * delayed, 1e-6) << "frame " << n;
        // Both sides get the same input, delay and settings, so they must agree exactly, without a
        // tolerance.
        ASSERT_EQ(outL, outR) << "frame " << n;
        ASSERT_EQ(fx.m_LeftDelay.m_nReadIndex, fx.m_LeftDelay.m_nWriteIndex) << "frame " << n;
    }
}

// At 100 % feedback the loop gain is exactly one, so the 200th echo must be as loud as the first.
// The wet level of 0.99 would show up as a decay if it were applied inside the loop.
TEST(CStereoDelayFXTest, FullFeedbackRepeatsWithoutDecay)
{
    CStereoDelayFX fx;
    setUp(fx, 1000.0, 10.0, 100.0, 0.99);
    // Ten samples per echo and 200 echoes put the last one at index 2000, which needs the extra
    // frame.
    const StereoOut out = renderImpulse(fx, 10 * 200 + 1, true, false);
    for (size_t k = 1; k <= 200; ++k)
        ASSERT_NEAR(out.left[10 * k], 0.99, 1e-6) << "echo " << k;
}

TEST(CStereoDelayFXTest, EchoChainAfterSilenceFollowsTheCurrentTimeAndRatio)
{
    // At 1000 Hz a millisecond is a sample. Each segment sets the time and ratio, sends one
    // impulse into both sides and waits until the echoes have died away and a whole buffer
    // (two seconds) of zeros has passed: the next segment starts on lines that fell silent.
    // With 50 % feedback and a wet level of 0.5 every echo is an exact power of two.
    struct Segment
    {
        const char* name;
        double delay_ms;
        double ratio;
        int leftSamples;
        int rightSamples;
    };
    // The order matters, as the effect is never prepared again between segments. The repeated 10
    // ms entry checks a restart with nothing changed, and the last two change only the ratio, so a
    // new ratio has to move the taps even when the time stays the same.
    const Segment segments[] = {
        {"10ms", 10.0, 0.0, 10, 10},
        {"10ms_again", 10.0, 0.0, 10, 10},
        {"time_changed_while_silent", 20.0, 0.0, 20, 20},
        {"ratio_alone_shortens_left", 20.0, -0.5, 10, 20},
        {"ratio_alone_shortens_right", 20.0, 0.5, 20, 10},
    };
    constexpr int kExactEchoes = 100; // far above the float range's end
    // At the longest delay of 20 samples, setting aside the final 2000 frames for the silent
    // buffer leaves 4000 frames, or 200 echoes, for the decay.
    constexpr int kSegmentFrames = 6000;
    CStereoDelayFX fx;
    setUp(fx, 1000.0, 10.0, 50.0, 0.5);
    for (const Segment& segment : segments)
    {
        SCOPED_TRACE(segment.name);
        fx.m_dDelay_ms = segment.delay_ms;
        fx.m_dDelayRatio = segment.ratio;
        fx.updateDelays();
        const StereoOut out = renderImpulse(fx, kSegmentFrames, true, true);
        // Naming std::pair in the first entry fixes the list's element type, which the plain
        // braces of the second entry then convert to.
        for (const auto& [side, delay] :
             {std::pair{&out.left, segment.leftSamples}, {&out.right, segment.rightSamples}})
        {
            for (int n = 0; n < kSegmentFrames; ++n)
            {
                const double y = (*side)[n];
                // Echo 0 is the dry impulse, 2^0 = 1. Echo k is 0.5 * 0.5^(k-1) = 2^-k, which
                // ldexp gives without rounding. Past echo 100 only a bound is checked: 2^-101 is
                // about 3.9e-31, under the 1e-30 limit.
                const int echo = n / delay;
                if (n % delay != 0)
                    ASSERT_EQ(y, 0.0) << "between echoes at frame " << n;
                else if (echo <= kExactEchoes)
                    ASSERT_EQ(y, std::ldexp(1.0, -echo)) << "echo " << echo;
                else
                    ASSERT_LT(y, 1e-30) << "echo " << echo;
            }
        }
    }
}

TEST(CStereoDelayFXTest, AllocatesOnlyInPrepare)
{
    CStereoDelayFX fx;
    {
        korvane::test::AllocationCounter counter;
        fx.prepare(48000.0);
        EXPECT_GT(counter.count(), 0u);
    }
    // The first counter ended with its block, so this one covers only parameter changes and
    // processing, the work that must stay free of allocation.
    korvane::test::AllocationCounter counter;
    double outL = 0.0;
    double outR = 0.0;
    for (int n = 0; n < 5000; ++n)
    {
        // Delays sweep 1 to 700 ms and ratios -0.9 to 0.9 in steps of 0.1. As 700 and 19 share no
        // factor, no pairing comes up twice in the 5000 frames.
        fx.m_dDelay_ms = 1.0 + n % 700;
        fx.m_dDelayRatio = (n % 19) / 10.0 - 0.9;
        fx.updateDelays();
        const double in = std::sin(n * 0.01);
        fx.process(&in, &in, &outL, &outR);
    }
    EXPECT_EQ(counter.count(), 0u);
}

// The 300 ms setting survives the second prepare and is worked out afresh by updateDelays: 28800
// samples at 96 kHz instead of 13230 at 44.1 kHz. The buffer again holds two seconds, now 192000
// samples.
TEST(CStereoDelayFXTest, PrepareAtANewRateReplacesTheBuffers)
{
    CStereoDelayFX fx;
    setUp(fx, 44100.0, 300.0, 0.0, 1.0);
    // Leaves an impulse in the old lines. An extra position in the later render would show that it
    // had survived the change of rate.
    renderImpulse(fx, 1000, true, true);
    fx.prepare(96000.0);
    fx.updateDelays();
    EXPECT_EQ(fx.m_RightDelay.m_nBufferSize, 192000);
    const StereoOut out = renderImpulse(fx, 40000, true, true);
    EXPECT_EQ(nonZeroPositions(out.left), (std::vector<int>{0, 28800}));
    EXPECT_EQ(nonZeroPositions(out.right), (std::vector<int>{0, 28800}));
}

TEST(CStereoDelayFXTest, PreparingAgainAtTheSameRateKeepsTheBuffersAndClearsThem)
{
    CStereoDelayFX fx;
    setUp(fx, 48000.0, 10.0, 50.0, 1.0);
    renderImpulse(fx, 100, true, true); // the echo at 480 is still in the lines
    // Raw addresses are kept because equal sizes would not prove that the same memory is still in
    // use.
    const double* left = fx.m_LeftDelay.m_pBuffer;
    const double* right = fx.m_RightDelay.m_pBuffer;
    {
        korvane::test::AllocationCounter counter;
        fx.prepare(48000.0);
        EXPECT_EQ(counter.count(), 0u) << "rendering may still hold the old buffers";
    }
    EXPECT_EQ(fx.m_LeftDelay.m_pBuffer, left);
    EXPECT_EQ(fx.m_RightDelay.m_pBuffer, right);
    fx.updateDelays();
    // No impulse goes in, so any sound comes from before the second prepare. The earlier impulse
    // was written 100 frames ago and would come out at about frame 380, well inside this render.
    const StereoOut out = renderImpulse(fx, 2000, false, false);
    EXPECT_TRUE(nonZeroPositions(out.left).empty()) << "a prepared line starts silent";
    EXPECT_TRUE(nonZeroPositions(out.right).empty());
}

// A rate that gives no usable buffer must still leave process callable, with finite output that
// keeps the dry signal. NaN is listed apart from zero and negative rates because every ordered
// comparison with it is false.
TEST(CStereoDelayFXTest, UnpreparedOrUnusableRateLeavesTheDrySignal)
{
    struct Case
    {
        const char* name;
        bool prepare;
        double sampleRate;
    };
    const Case cases[] = {
        {"never_prepared", false, 0.0},
        {"zero_rate", true, 0.0},
        {"negative_rate", true, -44100.0},
        {"nan_rate", true, std::nan("")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStereoDelayFX fx;
        if (c.prepare)
            fx.prepare(c.sampleRate);
        fx.m_dDelay_ms = 500.0;
        fx.m_dFeedback_pct = 50.0;
        fx.updateDelays();
        for (int n = 0; n < 100; ++n)
        {
            const double in = n == 0 ? 1.0 : 0.25;
            // A marker that is no valid output: if process left it in place, the left channel
            // would fall below its input and fail the last check.
            double outL = -9.0;
            double outR = -9.0;
            fx.process(&in, &in, &outL, &outR);
            ASSERT_TRUE(std::isfinite(outL));
            ASSERT_TRUE(std::isfinite(outR));
            // With no buffer the line passes its input, so the wet part only adds to it.
            ASSERT_GE(outL, in);
        }
    }
}

// A single line at 1000 Hz, so milliseconds are samples.
class CDelayLineTest : public ::testing::Test
{
protected:
    void prepareLine(int size, double delaySamples) { prepare(m_line, size, delaySamples); }

    // The rate comes first, since a delay in milliseconds has no length in samples without it, and
    // the delay is set last on a cleared line. Being static, it also readies reference lines
    // beside the fixture's own, and calling it again on a used line starts the next case from
    // silence.
    static void prepare(CDelayLine& line, int size, double delaySamples)
    {
        line.m_nSampleRate = 1000;
        line.init(size);
        line.reset();
        line.setDelay_ms(delaySamples);
    }

    // Feeds input through the line and returns its outputs.
    std::vector<double> run(const std::vector<double>& input)
    {
        // The line is not reset here, so consecutive calls act as one continuous stream. Tests use
        // this to fill the line before changing its delay.
        std::vector<double> out(input.size());
        for (std::size_t n = 0; n < input.size(); ++n)
            m_line.process(&input[n], &out[n]);
        return out;
    }

    static std::vector<double> noise(int length, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> dist(-1.0, 1.0);
        std::vector<double> x(length);
        for (double& v : x)
            v = dist(rng);
        return x;
    }

    CDelayLine m_line;
};

TEST_F(CDelayLineTest, FractionalDelayInterpolatesBetweenNeighbours)
{
    struct Case
    {
        const char* name;
        double delay;
    };
    // These fractions are exact in binary, so splitting off the whole part adds no error. 63.125
    // is the tight case: its older neighbour lies 64 samples back, in the very slot the current
    // write will replace.
    const Case cases[] = {{"10.25", 10.25}, {"10.5", 10.5}, {"3.75", 3.75}, {"63.125", 63.125}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        prepareLine(64, c.delay);
        const std::vector<double> in = noise(400, 3);
        const std::vector<double> out = run(in);
        const int whole = static_cast<int>(c.delay);
        const double frac = c.delay - whole;
        // Starts at the first sample for which both neighbours lie inside the input.
        for (int n = whole + 1; n < 400; ++n)
            ASSERT_NEAR(out[n], (1.0 - frac) * in[n - whole] + frac * in[n - whole - 1], 1e-6)
                << "sample " << n;
    }
}

TEST_F(CDelayLineTest, DelayBelowOneSampleReadsTheOldestSlotAndTheLastInput)
{
    // The integer tap is the slot about to be overwritten (a full buffer ago), blended with
    // the previous input; nothing outside the buffer is read.
    const int size = 16;
    prepareLine(size, 0.25);
    // With a whole part of zero the read index lands on the write index, as it does for a full
    // buffer. That is why the expected sum pairs in[n - 16] with in[n - 1].
    ASSERT_EQ(m_line.m_nReadIndex, m_line.m_nWriteIndex);
    const std::vector<double> in = noise(100, 11);
    const std::vector<double> out = run(in);
    for (int n = size; n < 100; ++n)
        ASSERT_NEAR(out[n], 0.75 * in[n - size] + 0.25 * in[n - 1], 1e-6) << "sample " << n;
}

// An exact zero is a special case: the output is the input itself, compared without tolerance, and
// not the old slot that a delay of 0.25 would blend in.
TEST_F(CDelayLineTest, ZeroDelayPassesTheInputStraightThrough)
{
    prepareLine(32, 0.0);
    const std::vector<double> in = noise(100, 5);
    EXPECT_EQ(run(in), in);
}

TEST_F(CDelayLineTest, ChangingTheDelayKeepsTheTapRelativeToTheWriter)
{
    prepareLine(64, 20.0);
    std::vector<double> in(200);
    // On a ramp each value names its own position, so a misplaced tap shows directly how far off
    // it is.
    for (int n = 0; n < 200; ++n)
        in[n] = n + 1.0;
    run(std::vector<double>(in.begin(), in.begin() + 100));
    m_line.setDelay_ms(37.0);
    // Peeks at the next output before sample 100 is written: in[63], which is 64. The run below
    // expects the same value first, so the peek must not move the tap.
    EXPECT_NEAR(m_line.readDelay(), in[100 - 37], 1e-6);
    const std::vector<double> out = run(std::vector<double>(in.begin() + 100, in.end()));
    for (int k = 0; k < 100; ++k)
        ASSERT_NEAR(out[k], in[100 + k - 37], 1e-4) << "sample " << k;
}

// Delays past the end are held at the buffer's length, 32 samples here, while negative and NaN
// delays become zero and pass the input through.
TEST_F(CDelayLineTest, DelaysOutsideTheBufferStayInside)
{
    struct Case
    {
        const char* name;
        double delay;
        int expectedDelay; // 0: passes the input
    };
    const Case cases[] = {
        {"longer_than_buffer", 1000.0, 32},
        {"one_and_a_half_buffers", 48.5, 32},
        {"negative", -7.0, 0},
        {"nan", std::nan(""), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        prepareLine(32, 5.0);
        // Fifty samples take the writer once round the 32 slots and on to slot 18, so the limits
        // are tested away from the buffer's start and over old contents.
        run(noise(50, 1));
        m_line.setDelay_ms(c.delay);
        const std::vector<double> in = noise(200, 2);
        const std::vector<double> out = run(in);
        for (int n = c.expectedDelay; n < 200; ++n)
            ASSERT_NEAR(out[n], in[n - c.expectedDelay], 1e-6) << "sample " << n;
    }
}

TEST_F(CDelayLineTest, LineThatFellSilentAnswersLikeOneThatNeverDid)
{
    // A line that took nothing but +0 for a whole buffer stops moving its taps; a line longer
    // than the whole run never gets that far. Whatever follows the silence, and a delay set
    // during it, must come back from both alike, bit for bit (-0 included).
    constexpr int kSize = 64;
    // The longest input here is 535 samples, so a line of 4096 cannot take a whole buffer of zeros
    // and serves as the reference.
    constexpr int kNeverSilentSize = 4096;
    struct Case
    {
        const char* name;
        int zeros; // between the first sample and the burst; silences end off the buffer's grid
        std::vector<double> burst;
        double delayAtBurst; // 0: unchanged
    };
    // The gaps straddle the limit of 64 zeros: one short of it, exactly at it, and well past it.
    // Negative zeros and tiny values count as sound, so a line that tested only for magnitude or
    // for equality with zero would lose them.
    const Case cases[] = {
        {"impulse_inside_the_delay", 5, {1.0}, 0.0},
        {"impulse_a_sample_before_silence", kSize - 1, {1.0}, 0.0},
        {"impulse_after_a_buffer_of_zeros", kSize, {1.0}, 0.0},
        {"burst_long_after", 5 * kSize + 13, {0.25, -0.5, 0.75}, 0.0},
        {"negative_zeros", 3 * kSize + 7, {-0.0, -0.0}, 0.0},
        {"tiny", 3 * kSize + 7, {1e-30}, 0.0},
        {"float_subnormal", 3 * kSize + 7, {-1e-40}, 0.0},
        {"lengthened_a_sample_before_silence", kSize - 1, {1.0}, 60.0},
        {"lengthened_while_silent", 3 * kSize + 7, {1.0}, 60.0},
        {"shortened_while_silent", 3 * kSize + 7, {1.0}, 2.0},
    };
    // Comparing bit patterns tells -0 from +0, which == treats as equal.
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    for (double delay : {10.0, 10.25})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", delay " << delay);
            std::vector<double> input(1 + c.zeros, 0.0);
            input[0] = 0.5;
            const int burstAt = static_cast<int>(input.size());
            input.insert(input.end(), c.burst.begin(), c.burst.end());
            // Long enough for the burst to come back and a whole buffer to pass after it.
            input.resize(input.size() + 2 * size_t{kSize} + 70, 0.0);

            CDelayLine never;
            prepare(never, kNeverSilentSize, delay);
            prepare(m_line, kSize, delay);
            bool returned = false;
            for (int n = 0; n < static_cast<int>(input.size()); ++n)
            {
                // Both lines get the new delay just before the burst's first sample, so any
                // difference comes from the silent state and not from timing.
                if (n == burstAt && c.delayAtBurst > 0.0)
                    for (CDelayLine* line : {&never, &m_line})
                        line->setDelay_ms(c.delayAtBurst);
                double expected = 0.0;
                double got = 0.0;
                never.process(&input[n], &expected);
                m_line.process(&input[n], &got);
                ASSERT_EQ(bits(got), bits(expected)) << "sample " << n;
                // Keeps the test from passing on two lines that both stay at +0. A returning -0
                // counts, since its bits are not zero.
                returned = returned || (n > burstAt && bits(expected) != 0);
            }
            EXPECT_TRUE(returned) << "the burst came back";
        }
}

TEST_F(CDelayLineTest, FeedbackRunsOfAnyLengthMatchTheLineFrameByFrame)
{
    // A run keeps the taps in registers and steps them without wrap checks between the
    // frames where one wraps or the line may fall silent. Runs of any length, across wraps
    // and in and out of silence, must give what the line's own read and write give.
    constexpr int kSize = 64;
    // Mixes runs shorter than the buffer, exactly as long, one longer and several wraps long, so
    // that run boundaries keep falling at different places relative to the wraps and the gaps.
    constexpr uint32_t kRunLengths[] = {1, 3, 64, 65, 200, 7, 129, 2};
    std::vector<double> input;
    for (int burst = 0; burst < 4; ++burst)
    {
        const std::vector<double> sound = noise(37 + 50 * burst, 7u + burst);
        input.insert(input.end(), sound.begin(), sound.end());
        // The last gaps outlast the buffer.
        input.resize(input.size() + 20 + 90 * static_cast<size_t>(burst), 0.0);
    }
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    for (double delay : {0.0, 10.0, 10.25, 63.5})
        for (double feedback : {0.0, 0.5, 1.0})
        {
            SCOPED_TRACE(testing::Message() << "delay " << delay << ", feedback " << feedback);
            constexpr double kWet = 0.7;
            CDelayLine reference;
            prepare(reference, kSize, delay);
            prepareLine(kSize, delay);
            std::vector<double> expected(input.size());
            for (std::size_t n = 0; n < input.size(); ++n)
            {
                // The tap is read before the write, as at a full-buffer delay both use the same
                // slot.
                const double tapped = reference.tap();
                const double lineIn = input[n] + feedback * tapped;
                reference.write(lineIn);
                // At zero delay the wet part takes the sample just sent into the line, matching
                // the straight-through case of process. The dry input is added last, and since the
                // results are compared by bits, the order of operations counts.
                expected[n] = kWet * (delay == 0.0 ? lineIn : tapped) + input[n];
            }
            std::vector<double> got(input.size());
            for (std::size_t n = 0, k = 0; n < input.size(); ++k)
            {
                // The last run is cut to the frames that remain, so the pointers never pass the
                // end of the input.
                const auto frames = static_cast<uint32_t>(std::min<std::size_t>(
                    kRunLengths[k % std::size(kRunLengths)], input.size() - n));
                m_line.feedbackRun(&input[n], &got[n], frames, feedback, kWet);
                n += frames;
            }
            for (std::size_t n = 0; n < input.size(); ++n)
                ASSERT_EQ(bits(got[n]), bits(expected[n])) << "frame " << n;
            // Equal output is not enough: the line must also end in the same silent state, or the
            // next frames could part ways.
            EXPECT_EQ(m_line.silent(), reference.silent());
        }
}

// Reset has to clear the samples but keep the delay of 12.5, which is not set again before the
// second run.
TEST_F(CDelayLineTest, ResetLeavesAFreshLine)
{
    prepareLine(64, 12.5);
    run(noise(300, 9));
    m_line.reset();
    const std::vector<double> in = noise(300, 4);
    const std::vector<double> afterReset = run(in);

    CDelayLine fresh;
    fresh.m_nSampleRate = 1000;
    fresh.init(64);
    fresh.reset();
    fresh.setDelay_ms(12.5);
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        double out = 0.0;
        fresh.process(&in[n], &out);
        // Exact equality holds because both lines do the same arithmetic on the same samples. The
        // used line had stopped in the middle of its buffer, so this also shows that the old
        // writer position has no effect.
        ASSERT_EQ(afterReset[n], out) << "sample " << n;
    }
}

} // namespace
