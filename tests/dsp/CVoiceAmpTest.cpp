/*
 * Drives the voice amp as its callers do: write the public control fields, call update to turn
 * them into gains, then call process to spread one mono sample over left and right. The tests
 * check the pan law, the product of the gain factors, in-place control changes and the absence of
 * heap allocation. Each builds its own amp, so no state passes between tests.
 */
#include "dsp/CVoiceAmp.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(CVoiceAmpTest, PanLawKeepsConstantPower)
{
    struct Case
    {
        const char* name;
        double pan;
        double panMod;
        double expectedLeft;
        double expectedRight;
    };
    const double centre = std::sqrt(0.5);
    // Pan and modulation are summed, clamped to -1..1 and mapped to an angle of (p + 1) * pi / 4,
    // whose cosine feeds the left and sine the right. For 0.5 that is 3 pi / 8, and 0.8 + 0.9 =
    // 1.7 clamps to 1, which is hard right.
    const Case cases[] = {
        {"centre", 0.0, 0.0, centre, centre},
        {"hard_left", -1.0, 0.0, 1.0, 0.0},
        {"hard_right", 1.0, 0.0, 0.0, 1.0},
        {"half_right", 0.5, 0.0, std::cos(3.0 * M_PI / 8.0), std::sin(3.0 * M_PI / 8.0)},
        {"modulation_adds", 0.25, 0.25, std::cos(3.0 * M_PI / 8.0), std::sin(3.0 * M_PI / 8.0)},
        {"clamped_beyond_right", 0.8, 0.9, 0.0, 1.0},
        {"clamped_beyond_left", -3.0, 0.0, 1.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVoiceAmp amp;
        amp.m_dPanControl = c.pan;
        amp.m_dPanMod = c.panMod;
        amp.update();
        // Starting at -1 makes an output that process failed to write fail the checks below.
        double left = -1.0;
        double right = -1.0;
        amp.process(0.8, &left, &right);
        EXPECT_NEAR(left, 0.8 * c.expectedLeft, 1e-12);
        EXPECT_NEAR(right, 0.8 * c.expectedRight, 1e-12);
        // Power stays that of the input wherever the voice sits.
        EXPECT_NEAR(left * left + right * right, 0.64, 1e-12);
        EXPECT_GE(left, 0.0);
        EXPECT_GE(right, 0.0);
    }
}

TEST(CVoiceAmpTest, GainFollowsEnvelopeLevelAndVelocity)
{
    struct Case
    {
        const char* name;
        double egMod;
        double amp_dB;
        unsigned velocity;
        double expectedGain;
    };
    // The expected gain is a product of three factors: the envelope, 10^(dB / 20) and (velocity /
    // 127) squared, so velocity 64 gives 4096 / 16129, about 0.254. A negative envelope value has
    // 1 added to it: -0.25 becomes 0.75.
    const Case cases[] = {
        {"defaults_unity", 1.0, 0.0, 127, 1.0},
        {"envelope_half", 0.5, 0.0, 127, 0.5},
        {"envelope_zero_silences", 0.0, 0.0, 127, 0.0},
        {"negative_envelope_folds_up", -0.25, 0.0, 127, 0.75},
        {"minus_six_dB", 1.0, -6.0, 127, 0.5011872336272722},
        {"plus_twenty_dB", 1.0, 20.0, 127, 10.0},
        {"velocity_64", 1.0, 0.0, 64, 4096.0 / 16129.0},
        {"velocity_zero_silences", 1.0, 0.0, 0, 0.0},
        {"all_together", 0.5, -6.0, 64, 0.5 * 0.5011872336272722 * 4096.0 / 16129.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVoiceAmp amp;
        amp.m_dEGMod = c.egMod;
        amp.m_dAmp_dB = c.amp_dB;
        amp.m_uVelocity = c.velocity;
        amp.update();
        // Measured on the output: the centre pan carries sqrt(0.5) of it to each side.
        double left = 0.0;
        double right = 0.0;
        amp.process(1.0, &left, &right);
        EXPECT_NEAR(left / std::sqrt(0.5), c.expectedGain, 1e-12);
        EXPECT_NEAR(right, left, 1e-15);
    }
}

TEST(CVoiceAmpTest, AmpControlScalesBothSides)
{
    CVoiceAmp amp;
    amp.m_dAmpControl = 0.5;
    amp.update();
    double left = 0.0;
    double right = 0.0;
    // A negative input shows that the gain keeps the sign of the sample.
    amp.process(-1.0, &left, &right);
    EXPECT_NEAR(left, -0.5 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(right, -0.5 * std::sqrt(0.5), 1e-12);
}

TEST(CVoiceAmpTest, PanAndLevelMovedInPlaceSoundLikeAFreshAmp)
{
    // The pan law is worked out again only when one of its inputs moved: each one, moved
    // alone on a playing amp and moved back, must reach the output.
    struct Settings
    {
        double pan = 0.3;
        double panMod = -0.1;
        double ampControl = 0.8;
    };
    struct Change
    {
        const char* name;
        void (*apply)(Settings&);
    };
    // Every resulting pan sum (0.2, -0.7 and 0.75) lies inside -1..1, so the clamp cannot hide a
    // change. The lambdas capture nothing, which lets them convert to the plain function pointer.
    const Change changes[] = {
        {"pan", [](Settings& s) { s.pan = -0.6; }},
        {"pan_modulation", [](Settings& s) { s.panMod = 0.45; }},
        {"amp_control", [](Settings& s) { s.ampControl = 0.25; }},
    };
    const auto configure = [](CVoiceAmp& amp, const Settings& s)
    {
        amp.m_dPanControl = s.pan;
        amp.m_dPanMod = s.panMod;
        amp.m_dAmpControl = s.ampControl;
        amp.update();
    };
    const Settings before;
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        Settings after = before;
        change.apply(after);
        CVoiceAmp playing;
        configure(playing, before);
        double left = 0.0;
        double right = 0.0;
        playing.process(0.9, &left, &right);
        // The second pass restores the starting settings, which catches gains left over from the
        // changed ones.
        for (const Settings& s : {after, before})
        {
            configure(playing, s);
            CVoiceAmp fresh;
            configure(fresh, s);
            double freshLeft = 0.0;
            double freshRight = 0.0;
            playing.process(-0.7, &left, &right);
            fresh.process(-0.7, &freshLeft, &freshRight);
            // Equality is exact because both amps should derive their gains from identical inputs
            // by the same arithmetic.
            EXPECT_EQ(left, freshLeft);
            EXPECT_EQ(right, freshRight);
        }
    }
}

TEST(CVoiceAmpTest, ProcessDoesNotAllocate)
{
    CVoiceAmp amp;
    // Created after the amp, so only the loop is measured.
    korvane::test::AllocationCounter counter;
    double left = 0.0;
    double right = 0.0;
    for (int n = 0; n < 1000; ++n)
    {
        // A new envelope value on each pass, from 0 to 0.999, keeps update from seeing unchanged
        // controls.
        amp.m_dEGMod = n / 1000.0;
        amp.update();
        amp.process(0.5, &left, &right);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
