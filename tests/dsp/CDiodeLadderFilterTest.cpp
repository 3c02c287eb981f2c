#include "support/FilterProbe.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace korvane::test;

namespace
{

TEST(CDiodeLadderFilterTest, BitReducedOutputIsThePlainOutputTruncatedToStepsOf1Over32)
{
    for (double resonance : {1.0, 6.0})
    {
        SCOPED_TRACE(testing::Message() << "resonance " << resonance);
        FilterSettings s;
        s.resonance = resonance;
        s.cutoffHz = 3000.0;
        s.type = CFilter::kDiodeLpf4;
        CDiodeLadderFilter plain;
        configure(plain, s);
        s.type = CFilter::kBitrDiode;
        CDiodeLadderFilter reduced;
        configure(reduced, s);

        // Loud enough that even the resonant setting, with its lower pass band, spans many steps.
        const auto input = testNoise(4800, 2.0);
        const auto p = run(plain, input);
        const auto q = run(reduced, input);
        ASSERT_GT(peak(q), 0.25) << "the test signal must reach several steps";
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_EQ(q[i] * 32.0, std::trunc(q[i] * 32.0)) << "sample " << i;
            // Towards zero: never larger in size, never a whole step away.
            ASSERT_LE(std::fabs(q[i]), std::fabs(p[i]) + 1e-12) << "sample " << i;
            ASSERT_LT(std::fabs(p[i] - q[i]), 0.03125) << "sample " << i;
        }
    }
}

} // namespace
