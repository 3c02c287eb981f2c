#include "synth/COutputLevel.h"

#include "SynthFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

TEST(COutputLevelTest, TakesTheHighestPeakSinceItWasLastTaken)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        std::vector<float> left, right;
        bool mono;
        float wantLeft, wantRight;
    } cases[] = {
        {"each channel its own peak",
         {0.1f, -0.5f, 0.2f},
         {0.0f, 0.25f, -0.05f},
         false,
         0.5f,
         0.25f},
        {"a mono output counts for both", {0.3f, -0.7f}, {}, true, 0.7f, 0.7f},
        {"silence", {0.0f, 0.0f}, {0.0f, 0.0f}, false, 0.0f, 0.0f},
        {"an overload pins; a non-number is no level",
         {1e30f, 0.0f},
         {nan, 0.5f},
         false,
         16.0f,
         0.5f},
    };
    for (const auto& c : cases)
    {
        COutputLevel level;
        level.measure(c.left.data(), c.mono ? nullptr : c.right.data(),
                      static_cast<uint32_t>(c.left.size()));
        EXPECT_EQ(level.take(0), c.wantLeft) << c.what;
        EXPECT_EQ(level.take(1), c.wantRight) << c.what;
        EXPECT_EQ(level.take(0), 0.0f) << c.what << ": taken once";
    }

    // Blocks between two takes: the loudest one counts.
    COutputLevel level;
    const float loud[] = {0.8f}, soft[] = {0.1f};
    level.measure(loud, loud, 1);
    level.measure(soft, soft, 1);
    EXPECT_EQ(level.take(0), 0.8f);
}

using COutputLevelSynthTest = SynthFixture;

TEST_F(COutputLevelSynthTest, TheSynthMeasuresItsOutputOnlyWhileAMeterWantsIt)
{
    prepare();
    cleanPatch();
    synth->onNoteOn(0, 69, 100);

    std::vector<double> right;
    render(2048, &right);
    EXPECT_EQ(synth->m_outputLevel.take(0), 0.0f) << "no meter: nothing measured";

    synth->m_outputLevel.setWanted(true);
    right.clear();
    const auto left = render(2048, &right);
    double peakLeft = 0.0, peakRight = 0.0;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        peakLeft = std::max(peakLeft, std::fabs(left[i]));
        peakRight = std::max(peakRight, std::fabs(right[i]));
    }
    ASSERT_GT(peakLeft, 0.01);
    EXPECT_EQ(synth->m_outputLevel.take(0), static_cast<float>(peakLeft));
    EXPECT_EQ(synth->m_outputLevel.take(1), static_cast<float>(peakRight));
}

} // namespace
