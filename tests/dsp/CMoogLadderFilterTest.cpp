/*
 * Runs noise through configured ladder filters and checks the output samples: unsupported types
 * must match the four-pole low-pass exactly, and the saturated filter must stay within its bound.
 */
#include "support/FilterProbe.h"

#include <gtest/gtest.h>

using namespace korvane::test;

namespace
{

TEST(CMoogLadderFilterTest, TypesOutsideItsSixResponsesGiveTheFourPoleLowPass)
{
    const auto input = testNoise(2000);
    FilterSettings s;
    s.resonance = 6.0;
    s.type = CFilter::kMgLpf4;
    CMoogLadderFilter reference;
    configure(reference, s);
    const auto expected = run(reference, input);

    for (unsigned type :
         {CFilter::kSemLpf2, CFilter::kBitrDiode, CFilter::kDiodeLpf4, CFilter::kK35Hpf, 99u})
    {
        // Only the type changes, and each pass builds a new filter, so no state from an earlier
        // run can affect the exact comparison.
        SCOPED_TRACE(testing::Message() << "type " << type);
        s.type = type;
        CMoogLadderFilter filter;
        configure(filter, s);
        EXPECT_EQ(run(filter, input), expected);
    }
}

TEST(CMoogLadderFilterTest, SaturatorBoundsTheLoudestInput)
{
    // The saturator caps the ladder input at 0.5 and each low-pass stage below a quarter
    // of the sample rate cannot overshoot it.
    FilterSettings s;
    s.type = CFilter::kMgLpf4;
    s.resonance = 10.0;
    s.nonlinear = 1;
    s.saturation = 10.0;
    CMoogLadderFilter filter;
    configure(filter, s);
    const auto out = run(filter, testNoise(24000, 100.0));
    // A NaN fails this comparison too, and the assertion stops at the first bad sample.
    for (double y : out)
        ASSERT_LE(std::fabs(y), 0.5);
}

} // namespace
