/*
 * Exercises the handoff of control values to one owning thread, first on a bare CControlHandoff
 * and then through TestPlugIn. A post marks its slot and can be read back at once; drain_owner
 * later passes the newest values of marked slots to a callback, and publish_owner lets the owner
 * update what readers see. Apart from one test with two posting threads, interleavings are written
 * out as plain call order. The PostedControlsTest cases first turn processing on, so that posts
 * wait until applyPostedControls runs or processing ends.
 */
#include "frame/CControlHandoff.h"

#include "TestPlugIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Applied = std::vector<std::pair<uint32_t, double>>;

// Draining consumes what is pending, so a second call returns an empty list unless something was
// posted in between. The pairs keep the callback's order, which lets one comparison check both
// order and values.
Applied drainAll(CControlHandoff& handoff)
{
    Applied applied;
    handoff.drain_owner([&](uint32_t slot, double value) { applied.emplace_back(slot, value); });
    return applied;
}

TEST(CControlHandoffTest, NewestPostPerSlotIsAppliedOnceInSlotOrder)
{
    CControlHandoff handoff;
    handoff.resize(130); // more than one word of flags
    handoff.post_any(129, 1.0);
    handoff.post_any(3, 2.0);
    handoff.post_any(3, 5.0);
    handoff.post_any(64, -1.0);

    EXPECT_EQ(handoff.published_any(3), 5.0f) << "a posted value reads back at once";
    EXPECT_TRUE(handoff.pending_any());
    EXPECT_EQ(drainAll(handoff), (Applied{{3, 5.0}, {64, -1.0}, {129, 1.0}}));
    EXPECT_FALSE(handoff.pending_any());
    EXPECT_TRUE(drainAll(handoff).empty()) << "a drained value is not applied again";
}

TEST(CControlHandoffTest, AHostValueArrivesWithAllItsDigits)
{
    // A VST 3 host's normalized value is a double; the owner gets it unrounded.
    CControlHandoff handoff;
    handoff.resize(1);
    handoff.post_any(0, 0.1);
    EXPECT_EQ(drainAll(handoff), (Applied{{0, 0.1}}));
    // As a double, 0.1 differs from 0.1f, so the two checks together show that the owner's copy
    // keeps double precision while the published one is rounded to float.
    EXPECT_EQ(handoff.published_any(0), 0.1f);
}

TEST(CControlHandoffTest, SlotsOutsideTheTableAreIgnored)
{
    CControlHandoff handoff;
    handoff.resize(2);
    handoff.post_any(2, 1.0);
    handoff.publish_owner(7, 1.0f);
    EXPECT_FALSE(handoff.pending_any());
    EXPECT_EQ(handoff.published_any(7), 0.0f);

    CControlHandoff empty; // never sized
    empty.post_any(0, 1.0);
    EXPECT_FALSE(empty.pending_any());
    EXPECT_TRUE(drainAll(empty).empty());
}

TEST(CControlHandoffTest, AnOlderPublishNeverHidesANewerPost)
{
    CControlHandoff handoff;
    handoff.resize(1);
    handoff.post_any(0, 1.0);
    drainAll(handoff);
    handoff.post_any(0, 2.0);
    handoff.publish_owner(0, 5.0f); // the owner's value from before the post
    EXPECT_EQ(handoff.published_any(0), 2.0f);

    drainAll(handoff);
    handoff.publish_owner(0, 5.0f); // now the owner holds the post
    EXPECT_EQ(handoff.published_any(0), 5.0f);
}

TEST(CControlHandoffTest, APostDuringADrainArrivesWithTheNextOne)
{
    CControlHandoff handoff;
    handoff.resize(70);
    handoff.post_any(5, 1.0);
    Applied first;
    handoff.drain_owner(
        [&](uint32_t slot, double value)
        {
            // The callback runs after slot 5's mark has been taken, so posting to it again sets a
            // new mark that outlives this drain. The condition keeps the later call for slot 69
            // from posting more.
            if (slot == 5)
            {
                handoff.post_any(5, 2.0);  // a slot the scan has passed
                handoff.post_any(69, 3.0); // one it has yet to reach
            }
            first.emplace_back(slot, value);
        });
    EXPECT_EQ(first, (Applied{{5, 1.0}, {69, 3.0}}));
    EXPECT_EQ(handoff.published_any(5), 2.0f) << "the drain's publish of 1 did not hide 2";
    EXPECT_EQ(drainAll(handoff), (Applied{{5, 2.0}}));
    EXPECT_FALSE(handoff.pending_any());
}

TEST(CControlHandoffTest, DrainDuringPostsFromTwoThreadsEndsWithTheLastValueOfEverySlot)
{
    // The VST 2 wrapper's inbox: the host's UI thread and its audio thread both post.
    constexpr uint32_t kSlots = 70;
    constexpr int kRounds = 20000;
    CControlHandoff handoff;
    handoff.resize(kSlots);
    // Posted values start at 0, so a slot still at -1 was not drained at all.
    std::vector<double> live(kSlots, -1.0); // owned by the draining thread
    std::atomic<int> running{2};

    // Thread t posts 2 * round + t to every slot in turn.
    auto poster = [&](int t)
    {
        for (int round = 0; round < kRounds; ++round)
            handoff.post_any(static_cast<uint32_t>(round) % kSlots, 2.0 * round + t);
        // Comes after the thread's last post: once the count reads 0, both threads have finished
        // posting.
        running.fetch_sub(1);
    };
    std::thread first(poster, 0), second(poster, 1);
    while (running.load() > 0)
        handoff.drain_owner([&](uint32_t slot, double value) { live[slot] = value; });
    first.join();
    second.join();
    // Needed for posts that landed after the loop's last scan had passed their slot; the loop may
    // end with such marks still set.
    handoff.drain_owner([&](uint32_t slot, double value) { live[slot] = value; });

    for (uint32_t slot = 0; slot < kSlots; ++slot)
    {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        // The last round that wrote this slot, from either thread.
        int lastRound = kRounds - 1;
        // Round 19999 falls on slot 49 (19999 % 70), so slot 49 expects 39998 or 39999, while slot
        // 50 steps back to round 19930. Which thread wrote last is not fixed, so both values pass.
        while (lastRound % static_cast<int>(kSlots) != static_cast<int>(slot))
            --lastRound;
        EXPECT_TRUE(live[slot] == 2.0 * lastRound || live[slot] == 2.0 * lastRound + 1)
            << live[slot];
        EXPECT_EQ(handoff.published_any(slot), static_cast<float>(live[slot]));
        // A pending post would hold this publish back, so reading -2 proves that the slot has no
        // mark left.
        handoff.publish_owner(slot, -2.0f);
        EXPECT_EQ(handoff.published_any(slot), -2.0f) << "every post was taken";
    }
}

// The plug-in side: what a state restore or program change posts while the host processes.
class PostedControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { plugIn.setProcessingActive(true); }

    TestPlugIn plugIn;
};

TEST_F(PostedControlsTest, PostedValuesWaitForTheAudioThreadButTheHostSeesThemAtOnce)
{
    plugIn.postPlain(TestPlugIn::kInt, 2.7f);        // a state value truncates
    plugIn.postNormalized(TestPlugIn::kUInt, 0.55f); // a program value rounds: 1.65 -> 2
    plugIn.postPlain(TestPlugIn::kDouble, 0.25f);
    plugIn.postJoystickAxis(0, 0.5f);
    plugIn.postJoystickAxis(1, -0.5f);

    EXPECT_EQ(plugIn.intValue, 0);
    EXPECT_EQ(plugIn.uintValue, 0u);
    EXPECT_TRUE(plugIn.changes.empty()) << "nothing reached the plug-in on the UI thread";
    EXPECT_EQ(plugIn.hostPlain(TestPlugIn::kInt), 2.0f);
    EXPECT_EQ(plugIn.hostPlain(TestPlugIn::kUInt), 2.0f);
    float x = 0.0f, y = 0.0f;
    plugIn.hostJoystick(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0.5f, -0.5f));

    plugIn.applyPostedControls();
    EXPECT_EQ(plugIn.intValue, 2);
    EXPECT_EQ(plugIn.uintValue, 2u);
    EXPECT_EQ(plugIn.doubleValue, 0.25);
    // Posted as int, uint, double but reported in the order of the controls. The joystick axes add
    // no entry here.
    EXPECT_EQ((std::vector<int>{TestPlugIn::kIdBase + TestPlugIn::kInt,
                                TestPlugIn::kIdBase + TestPlugIn::kDouble,
                                TestPlugIn::kIdBase + TestPlugIn::kUInt}),
              plugIn.changes);
    plugIn.getJoystick(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0.5f, -0.5f));
}

TEST_F(PostedControlsTest, AppliedValuesCountAsRestoredSettings)
{
    plugIn.postPlain(TestPlugIn::kFloat, 3.0f);
    plugIn.applyPostedControls();
    plugIn.setNormalized(TestPlugIn::kFloat, false, 0.5f); // a host change in the block
    EXPECT_EQ(plugIn.restoringAtChange, (std::vector<bool>{true, false}));
}

TEST_F(PostedControlsTest, EndingProcessingAppliesWhatIsStillPosted)
{
    plugIn.postPlain(TestPlugIn::kFloat, 7.5f);
    plugIn.setProcessingActive(false);
    EXPECT_EQ(plugIn.floatValue, 7.5f);
    EXPECT_EQ(plugIn.hostPlain(TestPlugIn::kFloat), 7.5f);
}

TEST_F(PostedControlsTest, ValuesThePlugInWritesItselfReachTheHostAfterTheBlock)
{
    plugIn.intValue = -3; // as a preset load on the audio thread does
    // A direct assignment passes by the setters, so the host keeps seeing 0 until this flag is set
    // and republishRewrittenControls runs, which also clears the flag.
    plugIn.m_controlsRewritten = true;
    EXPECT_EQ(plugIn.hostPlain(TestPlugIn::kInt), 0.0f);
    plugIn.republishRewrittenControls();
    EXPECT_EQ(plugIn.hostPlain(TestPlugIn::kInt), -3.0f);
    EXPECT_FALSE(plugIn.m_controlsRewritten);
}

TEST_F(PostedControlsTest, ValuesThatHoldNoNumberAreNotPosted)
{
    plugIn.postPlain(TestPlugIn::kFloat, std::numeric_limits<float>::quiet_NaN());
    plugIn.postJoystickAxis(0, std::numeric_limits<float>::infinity());
    plugIn.postJoystickAxis(1, 0.25f);
    plugIn.applyPostedControls();
    EXPECT_EQ(plugIn.floatValue, 0.0f);
    // x starts at 1 so that the 0 read back must come from getJoystick, and the good value on axis
    // 1 shows that a refused post does not disturb the next.
    float x = 1.0f, y = 0.0f;
    plugIn.getJoystick(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0.0f, 0.25f));
}

} // namespace
