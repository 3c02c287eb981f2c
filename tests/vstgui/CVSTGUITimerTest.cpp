/*
 * Moves a simulated clock by hand and counts callbacks, so no test waits in real time. The fixture
 * sets a driver on a headless frame, and callbacks that fall due have run by the time an advance
 * returns, which lets the counts be checked exactly. The driver also moves the shared scheduler's
 * clock, which the tests advance directly once there is no frame to go through. The last test has
 * a scheduler of its own.
 */
#include "platform/vstgui/CVSTGUITimer.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CFrameDriver.h"
#include "platform/vstgui/CHeadlessPlatformFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace VSTGUI;

class TimerTest : public ::testing::Test
{
protected:
    TimerTest()
        : frame(std::make_unique<CFrame>(CRect(0, 0, 100, 100),
                                         std::make_unique<CHeadlessPlatformFrame>())),
          driver(*frame)
    {
    }

    // Declared before driver because members are built in this order, and driver is made from
    // *frame.
    std::unique_ptr<CFrame> frame;
    CFrameDriver driver;
};

TEST_F(TimerTest, FiresEveryIntervalWhileRunning)
{
    int fired = 0;
    CVSTGUITimer timer(
        *frame, [&](CVSTGUITimer*) { ++fired; }, 100);
    struct Step
    {
        uint32_t advanceMs;
        int firedSoFar;
    };
    // With a period of 100 the clock reads 99, 100, 350, 350 and 400. The step of 250 passes both
    // 200 and 300, so one advance must fire twice, and an advance of 0 must not fire again.
    const Step steps[] = {{99, 0}, {1, 1}, {250, 3}, {0, 3}, {50, 4}};
    uint32_t now = 0;
    for (const Step& s : steps)
    {
        now += s.advanceMs;
        driver.advanceTime(s.advanceMs);
        EXPECT_EQ(fired, s.firedSoFar) << "at " << now << " ms";
    }
    timer.stop();
    driver.advanceTime(1000);
    EXPECT_EQ(fired, 4) << "stopped";

    // A start counts the period afresh.
    driver.advanceTime(30);
    timer.start();
    driver.advanceTime(99);
    EXPECT_EQ(fired, 4);
    driver.advanceTime(1);
    EXPECT_EQ(fired, 5);
}

TEST_F(TimerTest, TimersFireInTimeOrder)
{
    std::string order;
    CVSTGUITimer fast(
        *frame, [&](CVSTGUITimer*) { order += 'f'; }, 30);
    CVSTGUITimer slow(
        *frame, [&](CVSTGUITimer*) { order += 's'; }, 50);
    driver.advanceTime(150);
    // 30 f, 50 s, 60 f, 90 f, 100 s, 120 f, 150 f and s (the older timer first).
    EXPECT_EQ(order, "fsffsffs");
}

TEST_F(TimerTest, ANewIntervalCountsFromNow)
{
    int fired = 0;
    CVSTGUITimer timer(
        *frame, [&](CVSTGUITimer*) { ++fired; }, 100);
    driver.advanceTime(80);
    // Set at 80, the new interval falls due at 130. Counted from the timer's start it would
    // already be overdue, and the old period would have ended at 100.
    timer.setFireTime(50);
    driver.advanceTime(49);
    EXPECT_EQ(fired, 0);
    driver.advanceTime(1);
    EXPECT_EQ(fired, 1);
    // Shares the counter with the running timer, so a stray callback would show in the count: by
    // 180 only the second firing of the other timer is expected.
    CVSTGUITimer idle(
        *frame, [&](CVSTGUITimer*) { ++fired; }, 10, false);
    driver.advanceTime(50);
    EXPECT_EQ(fired, 2) << "a timer made stopped stays so";
    EXPECT_FALSE(idle.isRunning());
}

TEST_F(TimerTest, ACallbackMayStopOrDestroyItsTimer)
{
    int fired = 0;
    CVSTGUITimer once(
        *frame,
        [&](CVSTGUITimer* t)
        {
            ++fired;
            t->stop();
        },
        10);
    // Declared ahead of the timer so that the callback can capture the pointer and release the
    // timer from within its own call. The scheduler must then not touch that timer again.
    std::unique_ptr<CVSTGUITimer> doomed;
    doomed = std::make_unique<CVSTGUITimer>(
        *frame,
        [&](CVSTGUITimer*)
        {
            ++fired;
            doomed.reset();
        },
        10);
    driver.advanceTime(100);
    // One firing from each timer, although ten periods of 10 went by.
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(doomed, nullptr);
}

TEST_F(TimerTest, ATimerWithoutAFrameRunsOnTheSharedClock)
{
    int fired = 0;
    CVSTGUITimer timer([&](CVSTGUITimer*) { ++fired; }, 20);
    driver.advanceTime(45);
    EXPECT_EQ(fired, 2);
    // The driver left the clock at 45, after firings at 20 and 40. Another 15 reaches 60 and the
    // third.
    CHeadlessTimerScheduler::shared().advance(15);
    EXPECT_EQ(fired, 3);
}

TEST_F(TimerTest, ATimerMayOutliveItsFrame)
{
    int fired = 0;
    CVSTGUITimer timer(
        *frame, [&](CVSTGUITimer*) { ++fired; }, 10);
    // The driver was built on this frame, so from here the time is moved through the shared
    // scheduler. Neither the advance nor a later stop and start may reach the destroyed frame.
    frame.reset();
    CHeadlessTimerScheduler::shared().advance(100);
    timer.stop();
    timer.start();
    EXPECT_EQ(fired, 0);
}

TEST(CHeadlessTimerSchedulerTest, AZeroIntervalStillMovesOn)
{
    // A separate scheduler starts at 0, so its time can be checked as an absolute number. If a
    // zero period left the next due time where it was, the advance would never get past it.
    CHeadlessTimerScheduler scheduler;
    int fired = 0;
    auto timer = scheduler.createTimer([&] { ++fired; });
    timer->start(0);
    scheduler.advance(5);
    EXPECT_EQ(fired, 5) << "treated as one millisecond";
    EXPECT_EQ(scheduler.nowMs(), 5u);
}

} // namespace
