/*
 * Tests a one-pole filter stage on its own: a type it does not handle must leave signal and state
 * alone, and its low-pass and high-pass outputs must be complementary. Stages share one cutoff and
 * are fed seeded noise.
 */
#include "support/FilterProbe.h"

#include <gtest/gtest.h>

using namespace korvane::test;

namespace
{

FilterSettings stageSettings(unsigned type)
{
    FilterSettings s;
    s.type = type;
    s.cutoffHz = 3000.0;
    return s;
}

TEST(CVAOnePoleFilterTest, ForeignTypePassesInputAndLeavesStateUntouched)
{
    const auto before = testNoise(300, 1.0, 1);
    const auto foreign = testNoise(300, 1.0, 2);
    const auto after = testNoise(300, 1.0, 3);

    CVAOnePoleFilter stage;
    configure(stage, stageSettings(CFilter::kSemLpf2));
    run(stage, before);
    const double state = stage.m_dState;

    // Only the type field changes, without configuring again, so coefficients and state carry
    // over. That lets the stage resume later and match, sample for sample, a reference that never
    // saw the foreign block.
    stage.m_uFilterType = CFilter::kMgLpf4;
    EXPECT_EQ(run(stage, foreign), foreign);
    EXPECT_EQ(stage.m_dState, state);

    // Back on its own type it carries on as if the foreign samples never came.
    stage.m_uFilterType = CFilter::kSemLpf2;
    CVAOnePoleFilter reference;
    configure(reference, stageSettings(CFilter::kSemLpf2));
    run(reference, before);
    EXPECT_EQ(run(stage, after), run(reference, after));
}

TEST(CVAOnePoleFilterTest, LowAndHighPassAddUpToTheInput)
{
    CVAOnePoleFilter lowPass, highPass;
    configure(lowPass, stageSettings(CFilter::kSemLpf2));
    configure(highPass, stageSettings(CFilter::kSemHpf2));
    const auto input = testNoise(2000);
    const auto lp = run(lowPass, input);
    const auto hp = run(highPass, input);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(lp[i] + hp[i], input[i], 1e-12) << "sample " << i;
}

} // namespace
