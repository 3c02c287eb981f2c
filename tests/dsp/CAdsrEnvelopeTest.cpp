/*
 * Checks an envelope's states and levels sample by sample, from off through attack, decay, sustain
 * and release. One helper turns times in milliseconds into a configured envelope, the other
 * renders until the state changes and so measures a segment in samples. A typical test starts the
 * envelope, renders up to the state it needs, triggers a note-off, a second start or a setting
 * change, and then compares m_uState and m_dEnvOutput. Coefficients are calculated from the times
 * and the rate before the first start().
 */
#include "dsp/CAdsrEnvelope.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// At this rate 10 ms are 441 samples and 100 ms are 4410; the sample counts written out in the
// tests rest on it.
constexpr double kRate = 44100.0;

// The three calculate calls come after the rate and the times are stored, because they derive the
// coefficients from those fields. The envelope comes back configured but not started.
CAdsrEnvelope makeEnvelope(double attack_ms, double decay_ms, double sustain, double release_ms,
                           double sampleRate = kRate)
{
    CAdsrEnvelope env;
    env.m_dSampleRate = sampleRate;
    env.m_dAttack_ms = attack_ms;
    env.m_dDecay_ms = decay_ms;
    env.m_dRelease_ms = release_ms;
    env.calculateAttack();
    env.calculateDecay();
    env.calculateRelease();
    env.setSustain(sustain);
    return env;
}

// Renders until the state changes or maxSamples pass; returns the samples rendered,
// including the one on which the state changed.
int renderUntilStateChanges(CAdsrEnvelope& env, int maxSamples = 10'000'000)
{
    // The count starts at 1 so that a segment ending on its first render has length 1. On return
    // m_dEnvOutput still holds the value of the sample that ended the state.
    const unsigned state = env.m_uState;
    for (int n = 1; n <= maxSamples; ++n)
    {
        env.render();
        if (env.m_uState != state)
            return n;
    }
    // No change within maxSamples. The callers expect a length above 0 or near a positive figure,
    // so a stuck envelope fails there instead of hanging the test.
    return -1;
}

// Rendering while off gives exactly 0 and does not leave the off state; only start() is meant to
// do that.
TEST(CAdsrEnvelopeTest, FreshEnvelopeIsOffAtZero)
{
    CAdsrEnvelope env;
    EXPECT_EQ(env.m_uState, CAdsrEnvelope::kOff);
    EXPECT_EQ(env.render(), 0.0);
    EXPECT_EQ(env.m_uState, CAdsrEnvelope::kOff);
}

TEST(CAdsrEnvelopeTest, StoredInitialCoefficientsMatchTheirOwnDerivation)
{
    // The constructor's constants stand for 1000 ms segments at 44.1 kHz; deriving them
    // again must not change the curve.
    CAdsrEnvelope stored;
    // One envelope runs on the constructor's values, the other calls reset() first. Both then get
    // the same calls, so a difference can only come from the coefficients.
    CAdsrEnvelope derived;
    derived.reset();
    stored.start();
    derived.start();
    for (int n = 0; n < 3 * 44100; ++n)
    {
        // Two seconds leave room for the attack and the decay; the third second covers the
        // release.
        if (n == 2 * 44100)
        {
            stored.noteOff();
            derived.noteOff();
        }
        ASSERT_NEAR(stored.render(), derived.render(), 1e-12) << "sample " << n;
    }
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct SegmentTimeCase
{
    const char* name;
    double time_ms;
    double sampleRate;
};

class CAdsrEnvelopeSegmentTime : public ::testing::TestWithParam<SegmentTimeCase>
{
};

// One time serves all three segments, so a single expected count can be compared with each: 250 ms
// at 96000 Hz gives 0.25 * 96000 = 24000 samples, 1 ms gives 96.
TEST_P(CAdsrEnvelopeSegmentTime, EachSegmentEndsAfterItsTime)
{
    const SegmentTimeCase c = GetParam();
    const int expected = static_cast<int>(std::lround(c.time_ms / 1000.0 * c.sampleRate));
    // The recursions are clamped at their target; rounding can move the end by a sample.
    const int tolerance = 2;
    CAdsrEnvelope env = makeEnvelope(c.time_ms, c.time_ms, 0.5, c.time_ms, c.sampleRate);
    env.start();

    const int attack = renderUntilStateChanges(env);
    EXPECT_NEAR(attack, expected, tolerance) << c.name << " attack";
    // Exact comparison is intended: the attack is clamped to 1 and does not stop just short of it
    // or overshoot.
    EXPECT_EQ(env.m_dEnvOutput, 1.0) << c.name;
    EXPECT_EQ(env.m_uState, CAdsrEnvelope::kDecay) << c.name;

    // Decay covers only 1 -> 0.5 of its full 1 -> 0 swing, so it ends sooner than its time;
    // it lands exactly on the sustain level.
    const int decay = renderUntilStateChanges(env);
    // The lower bound catches the helper's -1, which would otherwise pass as shorter than
    // expected.
    EXPECT_GT(decay, 0) << c.name;
    EXPECT_LT(decay, expected) << c.name;
    EXPECT_EQ(env.m_dEnvOutput, 0.5) << c.name;
    EXPECT_EQ(env.m_uState, CAdsrEnvelope::kSustain) << c.name;

    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ(env.render(), 0.5) << c.name << " sustain sample " << n;

    env.noteOff();
    EXPECT_EQ(env.m_uState, CAdsrEnvelope::kRelease) << c.name;
    const int release = renderUntilStateChanges(env);
    // Starting from 0.5, the release has only half its range to fall, so it too ends before its
    // nominal time, landing exactly on 0.
    EXPECT_GT(release, 0) << c.name;
    EXPECT_LT(release, expected) << c.name;
    EXPECT_EQ(env.m_dEnvOutput, 0.0) << c.name;
    EXPECT_EQ(env.m_uState, CAdsrEnvelope::kOff) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Times, CAdsrEnvelopeSegmentTime,
                         ::testing::Values(SegmentTimeCase{"1000ms_44k", 1000.0, 44100.0},
                                           SegmentTimeCase{"10ms_44k", 10.0, 44100.0},
                                           SegmentTimeCase{"250ms_96k", 250.0, 96000.0},
                                           SegmentTimeCase{"1ms_96k", 1.0, 96000.0}),
                         [](const auto& param) { return std::string(param.param.name); });

// The expected counts are 0.2 * 44100 = 8820 samples for the decay and 0.3 * 44100 = 13230 for the
// release.
TEST(CAdsrEnvelopeTest, FullSwingsTakeTheirSetTimes)
{
    // Decay to sustain 0 and release from 1 both cover the whole range their time names.
    CAdsrEnvelope env = makeEnvelope(0.0, 200.0, 0.0, 300.0);
    env.start();
    env.render(); // attack 0 ms: straight to 1
    EXPECT_NEAR(renderUntilStateChanges(env), 0.2 * kRate, 2);

    CAdsrEnvelope rel = makeEnvelope(0.0, 0.0, 1.0, 300.0);
    // The first render ends the 0 ms attack, the second ends the decay, which has nowhere to fall
    // with sustain 1. The release then starts from the full level.
    rel.start();
    rel.render();
    rel.render();
    ASSERT_EQ(rel.m_uState, CAdsrEnvelope::kSustain);
    rel.noteOff();
    EXPECT_NEAR(renderUntilStateChanges(rel), 0.3 * kRate, 2);
}

TEST(CAdsrEnvelopeTest, AttackIsConcaveLikeACapacitorCharge)
{
    // Aiming past 1 makes the attack rise fastest at its start: at half its time it is well
    // above the halfway line.
    CAdsrEnvelope env = makeEnvelope(100.0, 100.0, 1.0, 100.0);
    env.start();
    double half = 0.0;
    // 100 ms are 4410 samples, so 2205 are half the attack. A straight line would read 0.5 here;
    // the upper bound rules out an attack that is almost over.
    for (int n = 0; n < 2205; ++n)
        half = env.render();
    EXPECT_GT(half, 0.6);
    EXPECT_LT(half, 0.9);
}

TEST(CAdsrEnvelopeTest, ZeroMillisecondSegmentsEndOnTheirFirstSample)
{
    // A segment of 0 ms still takes one render: the first returns 1, the second the sustain level.
    // Each moves the state on by one.
    CAdsrEnvelope env = makeEnvelope(0.0, 0.0, 0.0, 0.0);
    env.start();
    EXPECT_EQ(env.render(), 1.0);
    EXPECT_EQ(env.m_uState, CAdsrEnvelope::kDecay);
    EXPECT_EQ(env.render(), 0.0);
    EXPECT_EQ(env.m_uState, CAdsrEnvelope::kSustain);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(env.render(), 0.0) << "sustain sample " << n;
    // Sustain 0 leaves nothing to release.
    env.noteOff();
    EXPECT_EQ(env.m_uState, CAdsrEnvelope::kOff);

    // With a sustain above 0 the note-off does enter release, even at 0 ms, and the next render
    // brings it from 0.7 to 0 and off.
    CAdsrEnvelope rel = makeEnvelope(0.0, 0.0, 0.7, 0.0);
    rel.start();
    rel.render();
    EXPECT_EQ(rel.render(), 0.7);
    rel.noteOff();
    EXPECT_EQ(rel.m_uState, CAdsrEnvelope::kRelease);
    EXPECT_EQ(rel.render(), 0.0);
    EXPECT_EQ(rel.m_uState, CAdsrEnvelope::kOff);
}

// stateAtNoteOff is asserted just before the note-off, so a wrong sample count fails the case
// instead of quietly testing another state.
struct NoteOffCase
{
    const char* name;
    int samplesBeforeNoteOff; // after start(); -1: never started
    bool releaseFirst;        // an earlier note-off 10 samples before this one
    double sustain;
    unsigned stateAtNoteOff;
    unsigned expectedState;
};

// The outcome depends on the level as well as the state: with the output at 0 a note-off goes
// straight to off, otherwise it goes to release. A second note-off during release leaves the state
// as it is.
TEST(CAdsrEnvelopeTest, NoteOffFromEveryState)
{
    using E = CAdsrEnvelope;
    // 10 ms segments at 44.1 kHz: attack ends near sample 441, decay to 0.5 near 820.
    const NoteOffCase cases[] = {
        {"off", -1, false, 0.5, E::kOff, E::kOff},
        {"attack_at_zero", 0, false, 0.5, E::kAttack, E::kOff},
        {"attack", 100, false, 0.5, E::kAttack, E::kRelease},
        {"decay", 460, false, 0.5, E::kDecay, E::kRelease},
        {"sustain", 2000, false, 0.5, E::kSustain, E::kRelease},
        {"sustain_at_zero", 2000, false, 0.0, E::kSustain, E::kOff},
        {"release", 2000, true, 0.5, E::kRelease, E::kRelease},
    };
    for (const NoteOffCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAdsrEnvelope env = makeEnvelope(10.0, 10.0, c.sustain, 10.0);
        if (c.samplesBeforeNoteOff >= 0)
            env.start();
        for (int n = 0; n < c.samplesBeforeNoteOff; ++n)
            env.render();
        // Ten samples are far less than the release needs from 0.5, so the envelope is still
        // falling when the second note-off comes.
        if (c.releaseFirst)
        {
            env.noteOff();
            for (int n = 0; n < 10; ++n)
                env.render();
        }
        ASSERT_EQ(env.m_uState, c.stateAtNoteOff);
        // The level is kept so that the next render can be shown to fall below it; a release that
        // jumped up first would fail.
        const double before = env.m_dEnvOutput;
        env.noteOff();
        EXPECT_EQ(env.m_uState, c.expectedState);
        // Release falls from wherever the note-off found the output and ends at 0.
        if (c.expectedState == E::kRelease)
        {
            EXPECT_LT(env.render(), before);
            EXPECT_GT(renderUntilStateChanges(env), 0);
            EXPECT_EQ(env.m_dEnvOutput, 0.0);
        }
        EXPECT_EQ(env.render(), 0.0);
        EXPECT_EQ(env.m_uState, E::kOff);
    }
}

TEST(CAdsrEnvelopeTest, BiasedOutputIsOutputMinusSustain)
{
    CAdsrEnvelope env = makeEnvelope(10.0, 10.0, 0.6, 10.0);
    env.start();
    // Starts at a value the result cannot have, so a render that left the pointer's target
    // unwritten would be noticed.
    double biased = 1.0;
    const double first = env.render(&biased);
    EXPECT_NEAR(biased, first - 0.6, 1e-15);
    EXPECT_LT(biased, 0.0) << "below the sustain level early in the attack";
    // Attack and decay together take at most 882 samples, so 5000 end well inside the sustain,
    // where the biased output is exactly 0.
    for (int n = 0; n < 5000; ++n)
        env.render();
    ASSERT_EQ(env.m_uState, CAdsrEnvelope::kSustain);
    env.render(&biased);
    EXPECT_EQ(biased, 0.0);
}

TEST(CAdsrEnvelopeTest, RetriggerRestartsFromZeroOrFromTheCurrentLevel)
{
    struct Case
    {
        const char* name;
        bool resetToZero;
    };
    for (const Case c : {Case{"reset_to_zero", true}, Case{"from_current_level", false}})
    {
        SCOPED_TRACE(c.name);
        // The release is ten times longer than the other segments: 500 of its 4410 samples leave
        // an audible level to retrigger from.
        CAdsrEnvelope env = makeEnvelope(10.0, 10.0, 0.5, 100.0);
        env.m_bResetToZero = c.resetToZero;
        env.start();
        for (int n = 0; n < 2000; ++n)
            env.render();
        env.noteOff();
        for (int n = 0; n < 500; ++n)
            env.render();
        const double level = env.m_dEnvOutput;
        // Near 0 the two settings would look alike, so the test needs a level clearly above it.
        ASSERT_GT(level, 0.05);
        env.start();
        EXPECT_EQ(env.m_uState, CAdsrEnvelope::kAttack);
        const double next = env.render();
        if (c.resetToZero)
        {
            EXPECT_LT(next, 0.01);
        }
        else
        {
            EXPECT_GT(next, level);
        }
    }
}

// A legato start() during sustain changes neither the state nor the output; the guard does not
// extend to an envelope in release.
TEST(CAdsrEnvelopeTest, LegatoLeavesASoundingEnvelopeAlone)
{
    CAdsrEnvelope env = makeEnvelope(10.0, 10.0, 0.5, 10.0);
    env.m_bLegato = true;
    env.start();
    for (int n = 0; n < 2000; ++n)
        env.render();
    ASSERT_EQ(env.m_uState, CAdsrEnvelope::kSustain);
    env.start();
    EXPECT_EQ(env.m_uState, CAdsrEnvelope::kSustain);
    EXPECT_EQ(env.render(), 0.5);

    // In release a legato note-on still retriggers.
    env.noteOff();
    env.render();
    env.start();
    EXPECT_EQ(env.m_uState, CAdsrEnvelope::kAttack);
}

// The new level applies on the very next render, without a ramp. At 1 ms, about 44 samples a
// segment, 500 renders are enough to reach the sustain.
TEST(CAdsrEnvelopeTest, SustainChangeDuringSustainMovesTheLevel)
{
    CAdsrEnvelope env = makeEnvelope(1.0, 1.0, 0.5, 10.0);
    env.start();
    for (int n = 0; n < 500; ++n)
        env.render();
    env.setSustain(0.25);
    EXPECT_EQ(env.render(), 0.25);
}

TEST(CAdsrEnvelopeTest, ResetLeavesAFreshEnvelope)
{
    // 300 samples go past the 220 or so of the attack, so the reset happens in mid-decay with the
    // output well away from 0.
    CAdsrEnvelope used = makeEnvelope(5.0, 5.0, 0.3, 5.0);
    used.start();
    for (int n = 0; n < 300; ++n)
        used.render();
    used.reset();
    CAdsrEnvelope fresh = makeEnvelope(5.0, 5.0, 0.3, 5.0);
    EXPECT_EQ(used.m_uState, CAdsrEnvelope::kOff);
    EXPECT_EQ(used.m_dEnvOutput, 0.0);
    used.start();
    fresh.start();
    // Both run through attack, decay, sustain and, from sample 1000, release. Exact equality shows
    // that reset() kept the settings and left no trace of the earlier note.
    for (int n = 0; n < 2000; ++n)
    {
        if (n == 1000)
        {
            used.noteOff();
            fresh.noteOff();
        }
        ASSERT_EQ(used.render(), fresh.render()) << "sample " << n;
    }
}

TEST(CAdsrEnvelopeTest, UnusableTimesAndRatesStayFinite)
{
    struct Case
    {
        const char* name;
        double time_ms;
        double sampleRate;
    };
    // The last case is negative yet almost 0, so a comparison with exactly 0 does not catch it.
    // NaN fails every ordered comparison, so a plain range check can miss it.
    const Case cases[] = {
        {"negative_time", -5.0, kRate},         {"zero_rate", 10.0, 0.0},
        {"negative_rate", 10.0, -kRate},        {"nan_time", std::nan(""), kRate},
        {"tiny_negative_time", -1e-300, kRate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAdsrEnvelope env = makeEnvelope(c.time_ms, c.time_ms, 0.5, c.time_ms, c.sampleRate);
        env.start();
        for (int n = 0; n < 100; ++n)
        {
            // The note-off halfway makes the release run on the same unusable time or rate as the
            // attack.
            if (n == 50)
                env.noteOff();
            const double out = env.render();
            ASSERT_TRUE(std::isfinite(out)) << "sample " << n;
            ASSERT_GE(out, 0.0);
            ASSERT_LE(out, 1.0);
        }
    }
}

TEST(CAdsrEnvelopeTest, RenderDoesNotAllocate)
{
    CAdsrEnvelope env = makeEnvelope(1.0, 1.0, 0.5, 1.0);
    // Created after the envelope is configured, so the count covers start(), noteOff() and
    // render(), the calls made while sounding.
    korvane::test::AllocationCounter counter;
    env.start();
    double biased = 0.0;
    for (int n = 0; n < 1000; ++n)
    {
        if (n == 500)
            env.noteOff();
        env.render(&biased);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
