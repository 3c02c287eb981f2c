#include "support/FilterProbe.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

using namespace korvane::test;

namespace
{

TEST(CKThreeFiveFilterTest, HighPassResonatesButNeverSelfOscillates)
{
    // Unlike the low-pass, the high-pass loop scales only its input path by the loop
    // solution, so even the top of the control leaves a finite peak. Measured figures at
    // a 1 kHz cutoff, 48 kHz.
    struct PeakCase
    {
        double resonance;
        double halfCutoffDb;
        double cutoffDb;
        double doubleCutoffDb;
    };
    const PeakCase cases[] = {
        {1.0, -6.97, -2.97, -0.93},
        {5.0, -4.55, 1.82, 1.48},
        {10.0, -2.54, 16.81, 3.47},
    };
    constexpr double kToleranceDb = 0.2;
    for (const PeakCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "resonance " << c.resonance);
        FilterSettings s;
        s.type = CFilter::kK35Hpf;
        s.resonance = c.resonance;
        CKThreeFiveFilter filter;
        configure(filter, s);
        const auto gainDb = [&](double hz)
        {
            filter.reset();
            return sineGainDb([&](double x) { return filter.processSample(x); }, hz, s.sampleRate);
        };
        EXPECT_NEAR(gainDb(0.5 * s.cutoffHz), c.halfCutoffDb, kToleranceDb);
        EXPECT_NEAR(gainDb(s.cutoffHz), c.cutoffDb, kToleranceDb);
        EXPECT_NEAR(gainDb(2.0 * s.cutoffHz), c.doubleCutoffDb, kToleranceDb);

        filter.reset();
        EXPECT_LT(impulseDecayDb(filter, s.sampleRate), -60.0);
    }
}

TEST(CKThreeFiveFilterTest, SwitchingResponsesKeepsBothUsable)
{
    // Each update rescales only the selected response's loop; a round trip through the
    // other response must leave the first one as it was.
    const auto input = testNoise(2400);
    FilterSettings s;
    s.resonance = 8.0;
    s.type = CFilter::kK35Lpf;
    CKThreeFiveFilter reference;
    configure(reference, s);
    const auto expected = run(reference, input);

    CKThreeFiveFilter filter;
    s.type = CFilter::kK35Hpf;
    configure(filter, s);
    run(filter, testNoise(2400, 1.0, 5));
    s.type = CFilter::kK35Lpf;
    configure(filter, s);
    filter.reset();
    EXPECT_EQ(run(filter, input), expected);
}

} // namespace
