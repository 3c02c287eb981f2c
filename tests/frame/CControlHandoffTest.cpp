/*
 * Checks how control values pass from a posting thread to a draining one, first on CControlHandoff
 * alone and then through TestPlugIn. A post replaces the slot's published value and marks the slot
 * pending; drain gives the newest value of each pending slot to a callback and clears the mark.
 * The plug-in tests follow a like path from the post calls through applyPostedControls to the
 * bound variables, while hostPlain and hostJoystick read the published side. The table needs its
 * size before the first post, since slots outside it are ignored.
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

using Applied = std::vector<std::pair<uint32_t, float>>;

// Keeps the callback's arguments in the order drain makes its calls, so a test can compare order
// as well as values.
Applied drainAll(CControlHandoff& handoff)
{
    Applied applied;
    handoff.drain([&](uint32_t slot, float value) { applied.emplace_back(slot, value); });
    return applied;
}

TEST(CControlHandoffTest, NewestPostPerSlotIsAppliedOnceInSlotOrder)
{
    CControlHandoff handoff;
    handoff.resize(130); // more than one word of flags
    // The posting order 129, 3, 3, 64 differs from the slot order expected below, and the 2.0 for
    // slot 3 is replaced by 5.0 before anything is drained.
    handoff.post(129, 1.0f);
    handoff.post(3, 2.0f);
    handoff.post(3, 5.0f);
    handoff.post(64, -1.0f);

    EXPECT_EQ(handoff.published(3), 5.0f) << "the host reads a posted value back at once";
    EXPECT_TRUE(handoff.pending());
    EXPECT_EQ(drainAll(handoff), (Applied{{3, 5.0f}, {64, -1.0f}, {129, 1.0f}}));
    EXPECT_FALSE(handoff.pending());
    EXPECT_TRUE(drainAll(handoff).empty()) << "a drained value is not applied again";
}

TEST(CControlHandoffTest, SlotsOutsideTheTableAreIgnored)
{
    CControlHandoff handoff;
    handoff.resize(2);
    handoff.post(2, 1.0f);
    handoff.publish(7, 1.0f);
    EXPECT_FALSE(handoff.pending());
    EXPECT_EQ(handoff.published(7), 0.0f);
}

TEST(CControlHandoffTest, DrainDuringPostsEndsWithTheLastValueOfEverySlot)
{
    constexpr uint32_t kSlots = 70;
    constexpr int kRounds = 20000;
    CControlHandoff handoff;
    handoff.resize(kSlots);
    // No round is -1, so a slot that never received a value fails the final comparison.
    std::vector<float> live(kSlots, -1.0f); // owned by the draining thread
    std::atomic<bool> done{false};

    std::thread ui(
        [&]
        {
            for (int round = 0; round < kRounds; ++round)
                handoff.post(static_cast<uint32_t>(round) % kSlots, static_cast<float>(round));
            done.store(true);
        });
    // Posts can land between the loop's last drain and the load that sees done. The drain after
    // the join picks those up; without it such a slot would keep an older round.
    while (!done.load())
        handoff.drain([&](uint32_t slot, float value) { live[slot] = value; });
    ui.join();
    handoff.drain([&](uint32_t slot, float value) { live[slot] = value; });

    for (uint32_t slot = 0; slot < kSlots; ++slot)
    {
        // The last round that wrote this slot.
        int lastRound = kRounds - 1;
        // Round 19999 falls on slot 49 (19999 - 285 * 70), so that slot ends with 19999, while
        // slot 50 was last written in round 19930. A float holds these integers exactly, so
        // equality can be demanded.
        while (lastRound % static_cast<int>(kSlots) != static_cast<int>(slot))
            --lastRound;
        EXPECT_EQ(live[slot], static_cast<float>(lastRound)) << "slot " << slot;
        EXPECT_EQ(handoff.published(slot), static_cast<float>(lastRound)) << "slot " << slot;
    }
}

// The plug-in side: what a state restore or program change posts while the host processes.
class PostedControlsTest : public ::testing::Test
{
protected:
    // With processing active, posted values are held until applyPostedControls runs or processing
    // ends.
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
    // Changes arrive in control order, not posting order: the unsigned control was posted second
    // but is reported last. Joystick moves are not part of this list.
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
    plugIn.m_controlsRewritten = true;
    // hostPlain reads the published value, so the direct write to intValue stays unseen until
    // republishRewrittenControls passes it on and clears the flag.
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
    // x starts at 1 so that the expected 0 must come from getJoystick. The refused infinity on
    // axis 0 does not hold back the post on axis 1.
    float x = 1.0f, y = 0.0f;
    plugIn.getJoystick(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0.0f, 0.25f));
}

} // namespace
