#include "support/FilterProbe.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace korvane::test;

namespace
{

TEST(CSEMFilterTest, ResonanceControlSetsThePeakAtTheCutoff)
{
    // The pre-warp puts the cutoff exactly, so the low-pass gain there is Q itself.
    struct QCase
    {
        double resonance;
        double saturation;
        double expectedQ;
    };
    const QCase cases[] = {
        {1.0, 1.0, 0.5}, {10.0, 1.0, 25.0}, {5.5, 1.0, 12.75}, {1.0, 2.0, 0.25}, {10.0, 2.0, 2.5},
    };
    for (const QCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "resonance " << c.resonance << ", saturation " << c.saturation);
        FilterSettings s;
        s.type = CFilter::kSemLpf2;
        s.resonance = c.resonance;
        // Saturation alone narrows the Q range; the saturator itself stays off here.
        s.saturation = c.saturation;
        CSEMFilter filter;
        configure(filter, s);
        EXPECT_DOUBLE_EQ(filter.m_dQ, c.expectedQ);
        const double db =
            sineGainDb([&](double x) { return filter.processSample(x); }, s.cutoffHz, s.sampleRate);
        EXPECT_NEAR(db, toDb(c.expectedQ), 0.05);
    }
}

TEST(CSEMFilterTest, SaturatedBandPassStaysWithinHalf)
{
    const auto loud = testNoise(24000, 20.0);
    for (double saturation : {1.0, 1.5, 4.0, 20.0})
    {
        SCOPED_TRACE(testing::Message() << "saturation " << saturation);
        FilterSettings s;
        s.type = CFilter::kSemBpf2;
        s.resonance = 10.0;
        s.saturation = saturation;
        s.nonlinear = 1;
        CSEMFilter filter;
        configure(filter, s);
        EXPECT_LE(peak(run(filter, loud)), 0.5);

        // Without the saturator the same input swings far beyond it.
        s.nonlinear = 0;
        configure(filter, s);
        filter.reset();
        EXPECT_GT(peak(run(filter, loud)), 2.0);
    }
}

} // namespace
