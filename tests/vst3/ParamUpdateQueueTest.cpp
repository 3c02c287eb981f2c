/*
 * Feeds scripted host points to a CVSTParamUpdateQueue and checks which frames report a value, and
 * what value. A block starts with prepare, which hands over the host's points, and then one
 * getNextValue per frame collects the reports, which are compared with expected frame and value
 * pairs. The queue keeps its last value from block to block, so tests that run two blocks on one
 * fixture depend on their order. Other tests call prepare themselves, to stop partway through a
 * block, jump within it or ask past its end.
 */
#include "frame/vst3/CVSTParamUpdateQueue.h"

#include "support/AllocationCounter.h"
#include "support/Vst3HostFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{

using Deva2DEV3::CVSTParamUpdateQueue;
using korvane::test::Points;
using korvane::test::ScriptedParamValueQueue;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Frames run from 0 to 31, so a scripted point at offset 31 sits on the last frame of a block.
constexpr int32_t kBlock = 32;
constexpr Steinberg::Vst::ParamID kParamId = 17;

// One value the queue handed out, with the request it answered. Requests that returned false leave
// no entry, so gaps between frames show where the queue stayed silent.
struct Report
{
    int32_t frame;
    double value;
};

// The processor's side: a granularity it owns and one queue reading it.
struct QueueFixture
{
    explicit QueueFixture(int g) : granularity(g) {}

    // Runs one block the way a block-rendering plug-in does: one value request per frame.
    std::vector<Report> block(ScriptedParamValueQueue& host, int32_t frames = kBlock)
    {
        queue.prepare(frames, &host, host.getPointCount());
        return run(frames);
    }

    // Asks on without a new prepare. Frames are counted from the start of this call, so they match
    // the block's frames only when the call directly follows prepare.
    std::vector<Report> run(int32_t frames)
    {
        std::vector<Report> reports;
        for (int32_t f = 0; f < frames; ++f)
        {
            // Outside [0, 1], so a request that returns true without writing a value shows up in
            // the comparison.
            double v = -1.0;
            if (queue.getNextValue(&v))
                reports.push_back({f, v});
        }
        return reports;
    }

    // Declared ahead of the queue, so it already holds its value when the queue's constructor
    // receives its address.
    int granularity;
    CVSTParamUpdateQueue queue{&granularity};
};

void expectReports(const std::vector<Report>& actual, const std::vector<Report>& expected)
{
    // Guards the indexing below. A failure leaves only this helper, and the calling test runs on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "report " << i);
        EXPECT_EQ(actual[i].frame, expected[i].frame);
        EXPECT_NEAR(actual[i].value, expected[i].value, 1e-9);
    }
}

TEST(CVSTParamUpdateQueueTest, ReportsARampAtTheGranularity)
{
    std::vector<Report> everyFrame;
    for (int32_t f = 0; f <= 10; ++f)
        everyFrame.push_back({f, f / 10.0});
    struct Case
    {
        const char* name;
        int granularity;
        std::vector<Report> expected;
    };
    // The ramp rises 0.1 per frame, so a granularity of 4 gives 0.4 at frame 4 and 0.8 at frame 8.
    // Frame 10 is no multiple of 4 but is reported because a point lies there. A granularity of 0
    // drops the steps between points.
    const Case cases[] = {
        {"every frame up to the last point", 1, everyFrame},
        {"every fourth frame and the last point", 4, {{0, 0.0}, {4, 0.4}, {8, 0.8}, {10, 1.0}}},
        {"only the points", 0, {{0, 0.0}, {10, 1.0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QueueFixture q(c.granularity);
        ScriptedParamValueQueue host(kParamId, {{0, 0.0}, {10, 1.0}});
        expectReports(q.block(host), c.expected);
    }
}

TEST(CVSTParamUpdateQueueTest, ASinglePointAtFrameZeroHoldsToTheBlockEnd)
{
    QueueFixture q(1);
    ScriptedParamValueQueue host(kParamId, {{0, 0.7}});
    expectReports(q.block(host), {{0, 0.7}});
}

TEST(CVSTParamUpdateQueueTest, TheNextBlockRampsOnFromWhereTheLastEnded)
{
    struct Case
    {
        const char* name;
        Points first;
        Points second;
        size_t expectedCount;
        Report expectedFirst;
        Report expectedLast;
    };
    // The last frame of the first block counts as frame -1 of the second. From there to frame 15
    // is 16 steps of 1/16, so frame 0 gives 1 - 0.0625 = 0.9375. In the held case, 0.5 to 1.0 over
    // 10 steps gives 0.55 at frame 0.
    const Case cases[] = {
        // The ramp reached 1 on the last frame; the next point is 16 frames on.
        {"a ramp ending on the last frame",
         {{0, 0.0}, {31, 1.0}},
         {{15, 0.0}},
         16,
         {0, 0.9375},
         {15, 0.0}},
        // 0.5 held since frame 0 of the last block; the next point is 10 frames on.
        {"a held value", {{0, 0.5}}, {{9, 1.0}}, 10, {0, 0.55}, {9, 1.0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QueueFixture q(1);
        ScriptedParamValueQueue first(kParamId, c.first);
        ScriptedParamValueQueue second(kParamId, c.second);
        q.block(first);
        const std::vector<Report> reports = q.block(second);
        ASSERT_EQ(reports.size(), c.expectedCount);
        expectReports({reports.front(), reports.back()}, {c.expectedFirst, c.expectedLast});
        // A straight line: equal steps between consecutive frames.
        const double step = reports[1].value - reports[0].value;
        for (size_t i = 1; i < reports.size(); ++i)
            EXPECT_NEAR(reports[i].value - reports[i - 1].value, step, 1e-9) << "frame " << i;
    }
}

TEST(CVSTParamUpdateQueueTest, ABlockFirstValueIsReportedEvenWhenItRepeatsTheLastOne)
{
    // The processor writes each block's last point into the control before rendering, so the
    // control no longer holds the value the queue reported last.
    QueueFixture q(4);
    ScriptedParamValueQueue up(kParamId, {{0, 0.0}, {31, 1.0}});
    ScriptedParamValueQueue down(kParamId, {{0, 1.0}, {31, 0.0}});
    q.block(up);
    const std::vector<Report> reports = q.block(down);
    ASSERT_FALSE(reports.empty());
    expectReports({reports.front()}, {{0, 1.0}});
}

TEST(CVSTParamUpdateQueueTest, BadHostPointsStayInsideTheBlockAndTheRange)
{
    struct Case
    {
        const char* name;
        Points points;
        Steinberg::int32 failingIndex;
        Report expectedLast;
    };
    // In the last case the point at offset 10 is read after the one at 20, and time can't run
    // back, so its 0.5 replaces 1.0 at frame 20.
    const Case cases[] = {
        {"a NaN point is skipped", {{0, 0.0}, {10, kNaN}, {20, 1.0}}, -1, {20, 1.0}},
        {"a point the host fails to read is skipped",
         {{0, 0.0}, {10, 0.2}, {20, 1.0}},
         1,
         {20, 1.0}},
        {"values beyond [0, 1] are clamped", {{0, -0.5}, {10, 1.5}}, -1, {10, 1.0}},
        {"a point beyond the block lands on its last frame", {{0, 0.0}, {40, 1.0}}, -1, {31, 1.0}},
        {"a negative offset lands on frame 0", {{-5, 0.3}}, -1, {0, 0.3}},
        {"a point out of order takes effect where it is read",
         {{0, 0.0}, {20, 1.0}, {10, 0.5}},
         -1,
         {20, 0.5}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QueueFixture q(1);
        ScriptedParamValueQueue host(kParamId, c.points);
        host.failingIndex = c.failingIndex;
        const std::vector<Report> reports = q.block(host);
        ASSERT_FALSE(reports.empty());
        // The last report alone would not reveal a bad value on the ramp leading to it, so each
        // one is checked.
        for (const Report& r : reports)
        {
            EXPECT_TRUE(std::isfinite(r.value)) << "frame " << r.frame;
            EXPECT_GE(r.value, 0.0) << "frame " << r.frame;
            EXPECT_LE(r.value, 1.0) << "frame " << r.frame;
        }
        expectReports({reports.back()}, {c.expectedLast});
    }
}

TEST(CVSTParamUpdateQueueTest, JumpingToAnOffsetReportsTheValueThere)
{
    QueueFixture q(1);
    ScriptedParamValueQueue host(kParamId, {{0, 0.0}, {10, 1.0}});
    // Prepared directly, since the fixture's block would use up all the frames before the jump.
    // After the jump to frame 5, the next request answers for frame 6, hence 0.6.
    q.queue.prepare(kBlock, &host, host.getPointCount());
    double v = -1.0;
    ASSERT_TRUE(q.queue.getValueAtOffset(5, &v));
    EXPECT_NEAR(v, 0.5, 1e-9);
    ASSERT_TRUE(q.queue.getNextValue(&v));
    EXPECT_NEAR(v, 0.6, 1e-9);
}

TEST(CVSTParamUpdateQueueTest, TheHostQueueIsNotReadOutsideItsBlock)
{
    QueueFixture q(1);
    ScriptedParamValueQueue host(kParamId, {{0, 0.0}, {7, 1.0}, {7, 0.5}});
    q.queue.prepare(8, &host, host.getPointCount());
    double v = 0.0;
    q.queue.getNextValue(&v); // frame 0 reads up to the point at frame 7
    const int readsInBlock = host.reads;
    // The plug-in skips the rest of the block and asks past its end.
    q.queue.getValueAtOffset(8, &v);
    // The block has 8 frames, so all of these requests fall after its end.
    q.run(40);
    EXPECT_EQ(host.reads, readsInBlock);

    ScriptedParamValueQueue full(kParamId, {{0, 0.0}, {31, 1.0}});
    q.block(full);
    const int readsInFullBlock = full.reads;
    q.run(40);
    EXPECT_EQ(full.reads, readsInFullBlock);
}

TEST(CVSTParamUpdateQueueTest, WithoutHostPointsTheValueHolds)
{
    QueueFixture q(1);
    ScriptedParamValueQueue first(kParamId, {{0, 0.25}});
    q.block(first);
    // A count of 5 with no queue behind it must not lead to a read. The held 0.25 is still
    // reported once, at frame 0.
    q.queue.prepare(kBlock, nullptr, 5);
    expectReports(q.run(kBlock), {{0, 0.25}});
}

TEST(CVSTParamUpdateQueueTest, NamesTheHostParameterOfItsBlock)
{
    QueueFixture q(1);
    EXPECT_EQ(q.queue.getParameterIndex(), Steinberg::Vst::kNoParamId);
    ScriptedParamValueQueue host(kParamId, {{0, 0.5}});
    q.block(host);
    const int reads = host.reads;
    EXPECT_EQ(q.queue.getParameterIndex(), kParamId);
    EXPECT_EQ(host.reads, reads);
}

TEST(CVSTParamUpdateQueueTest, ReportingAllocatesNothing)
{
    QueueFixture q(1);
    ScriptedParamValueQueue host(kParamId, {{0, 0.0}, {10, 1.0}, {20, 0.3}, {31, 0.9}});
    q.queue.prepare(kBlock, &host, host.getPointCount());
    // Starts after the points are built and the block prepared, so only the requests are counted.
    // The loop sums into an int because collecting reports in a vector would itself allocate.
    korvane::test::AllocationCounter counter;
    double v = 0.0;
    int reports = 0;
    for (int32_t f = 0; f < kBlock; ++f)
        reports += q.queue.getNextValue(&v) ? 1 : 0;
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(reports, kBlock);
}

} // namespace
