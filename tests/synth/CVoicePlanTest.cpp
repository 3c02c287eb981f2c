/*
 * Checks the plan that Plan::derive works out from a set of patch inputs, and the tracker that
 * tells when a repeated recompute may be skipped. Each plan test starts from default Inputs,
 * changes a few fields, derives a plan and compares its flags and bit masks, so no state passes
 * from one case to the next. The CSettledInputs test is the opposite: one object lives through the
 * whole test, and each step relies on the settled state the step before it left.
 */
#include "synth/CVoicePlan.h"

#include "dsp/CLFO.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
using Plan = CVoicePlan;
using Inputs = CVoicePlan::Inputs;

// One bit per oscillator, bit n standing for array index n, so kOsc2 | kOsc3 is 6 and matches
// entries [1] and [2] of the per-oscillator inputs.
constexpr uint32_t kOsc1 = 1u << 0;
constexpr uint32_t kOsc2 = 1u << 1;
constexpr uint32_t kOsc3 = 1u << 2;

TEST(CVoicePlanTest, EachRoutingFiltersThroughItsSlotsOnly)
{
    struct Case
    {
        const char* name;
        uint32_t routing;
        bool slot1, slot2;
    };
    // The last two rows are routings outside the list, one small and one the largest uint32_t;
    // both must leave the two slots unused.
    const Case cases[] = {
        {"filter 1", Plan::kF1, true, false},         {"filter 2", Plan::kF2, false, true},
        {"2 into 1", Plan::kF2F1, true, true},        {"1 into 2", Plan::kF1F2, true, true},
        {"parallel", Plan::kParallel, true, true},    {"not a routing", 5, false, false},
        {"far out of range", UINT_MAX, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Inputs in;
        in.routing = c.routing;
        const Plan plan = Plan::derive(in);
        EXPECT_EQ(plan.slotUsed[0], c.slot1);
        EXPECT_EQ(plan.slotUsed[1], c.slot2);
    }
}

// A destination forgotten here would read an LFO that was never worked out.
TEST(CVoicePlanTest, AnLfoAnyDestinationReadsIsWorkedOutEveryFrame)
{
    using Selector = uint32_t& (*)(Inputs&);
    // The selector returns a reference into the Inputs it is given, so the loop can write
    // whichever field the row names. A new modulation destination needs its own row here, or
    // nothing checks that it is seen.
    struct Destination
    {
        const char* name;
        Selector selector;
    };
    const Destination destinations[] = {
        {"pitch 1", [](Inputs& in) -> uint32_t& { return in.pitchSource[0]; }},
        {"pitch 2", [](Inputs& in) -> uint32_t& { return in.pitchSource[1]; }},
        {"pitch 3", [](Inputs& in) -> uint32_t& { return in.pitchSource[2]; }},
        {"level 1", [](Inputs& in) -> uint32_t& { return in.levelSource[0]; }},
        {"level 2", [](Inputs& in) -> uint32_t& { return in.levelSource[1]; }},
        {"level 3", [](Inputs& in) -> uint32_t& { return in.levelSource[2]; }},
        {"fold 1", [](Inputs& in) -> uint32_t& { return in.foldSource[0]; }},
        {"fold 2", [](Inputs& in) -> uint32_t& { return in.foldSource[1]; }},
        {"fold 3", [](Inputs& in) -> uint32_t& { return in.foldSource[2]; }},
        {"pulse width", [](Inputs& in) -> uint32_t& { return in.pulseWidthSource; }},
        {"clip", [](Inputs& in) -> uint32_t& { return in.clipSource; }},
        {"cutoff 1", [](Inputs& in) -> uint32_t& { return in.cutoffSource[0]; }},
        {"cutoff 2", [](Inputs& in) -> uint32_t& { return in.cutoffSource[1]; }},
    };
    for (const Destination& d : destinations)
        for (int k = 0; k < Plan::kLfos; ++k)
        {
            SCOPED_TRACE(std::string(d.name) + " reads LFO " + std::to_string(k + 1));
            Inputs in;
            // Relies on the LFO selectors being consecutive: k = 1 gives the value after kLfo1.
            d.selector(in) = Plan::kLfo1 + k;
            const Plan plan = Plan::derive(in);
            EXPECT_TRUE(plan.lfoRead[k]);
            EXPECT_FALSE(plan.lfoOwesFrames(k));
            // 1 - k names the other LFO, which works only while there are exactly two. Nothing
            // reads that one, so it must owe its frames.
            EXPECT_FALSE(plan.lfoRead[1 - k]);
            EXPECT_TRUE(plan.lfoOwesFrames(1 - k));
        }
}

// White noise comes from one generator for every user: an unread random-and-hold LFO must
// still draw in its frame. Every other shape may move on in one run later.
TEST(CVoicePlanTest, AnUnreadLfoOwesItsFramesUnlessItDrawsWhiteNoise)
{
    // Walks the shapes by value, so a shape is covered only if it lies between these two
    // constants.
    for (uint32_t shape = CLFO::kSine; shape <= CLFO::kPseudoRandomHold; ++shape)
    {
        SCOPED_TRACE("shape " + std::to_string(shape));
        Inputs in;
        // Both LFOs get the same shape, so one plan checks the rule for each of them.
        in.lfoShape[0] = in.lfoShape[1] = shape;
        // Selectors no list holds read nothing.
        in.pitchSource[0] = 40;
        in.cutoffSource[1] = UINT_MAX;
        const Plan plan = Plan::derive(in);
        for (int k = 0; k < Plan::kLfos; ++k)
        {
            EXPECT_FALSE(plan.lfoRead[k]);
            EXPECT_EQ(plan.lfoOwesFrames(k), shape != CLFO::kRandomHold);
        }
    }
}

TEST(CVoicePlanTest, OscillatorStepsRunForTheOscillatorsConcernedOnly)
{
    struct Case
    {
        const char* name;
        void (*patch)(Inputs&);
        // Expected masks, in kOsc bits. In the rows below, oscillators 2 and 3 each appear in
        // either carriers or fmReceivers, and oscillator 1 in neither.
        uint32_t pitch, level, fold, clipped, carriers, fmReceivers;
        bool updatedPerFrame, modulated;
    };
    const Case cases[] = {
        {"nothing modulated", [](Inputs&) {}, 0, 0, 0, 0, kOsc2 | kOsc3, 0, false, false},
        {"pitch of 3 from LFO 1",
         [](Inputs& in)
         {
             in.pitchSource[2] = Plan::kLfo1;
             in.pitchAmount[2] = 0.5;
         },
         kOsc3, 0, 0, 0, kOsc2 | kOsc3, 0, true, true},
        // Without an amount the pitch holds, yet the oscillators still update per frame.
        {"pitch source of 2 at amount 0", [](Inputs& in) { in.pitchSource[1] = Plan::kEnv1; }, 0, 0,
         0, 0, kOsc2 | kOsc3, 0, true, true},
        {"pulse width from the mod wheel",
         [](Inputs& in) { in.pulseWidthSource = Plan::kModWheel; }, 0, 0, 0, 0, kOsc2 | kOsc3, 0,
         true, true},
        {"level of 1, fold of 3",
         [](Inputs& in)
         {
             // A level or fold source sets its oscillator's bit and oscModulated, but unlike a
             // pitch or pulse width source it does not ask for a per-frame oscillator update.
             in.levelSource[0] = Plan::kVelocity;
             in.foldSource[2] = Plan::kEnv2;
         },
         0, kOsc1, kOsc3, 0, kOsc2 | kOsc3, 0, false, true},
        {"2 and 3 take FM",
         [](Inputs& in)
         {
             // A nonzero source moves an oscillator from carriers to fmReceivers. With both 2 and
             // 3 receiving, carriers is empty; in the next row only 3 receives, so 2 stays a
             // carrier.
             in.fmSource[1] = 1;
             in.fmSource[2] = 3;
         },
         0, 0, 0, 0, 0, kOsc2 | kOsc3, false, false},
        {"3 takes FM from 2", [](Inputs& in) { in.fmSource[2] = 2; }, 0, 0, 0, 0, kOsc2, kOsc3,
         false, false},
        {"oscillator 1 never takes FM", [](Inputs& in) { in.fmSource[0] = 2; }, 0, 0, 0, 0,
         kOsc2 | kOsc3, 0, false, false},
        {"Dist 0 leaves an oscillator alone, Dist 1 clips it",
         [](Inputs& in)
         {
             // The threshold has to be below 0.99 to count: 0.99 leaves bit 0 clear, while 0.95
             // sets bit 1.
             in.clipThreshold[0] = 0.99;
             in.clipThreshold[1] = 0.95;
         },
         0, 0, 0, kOsc2, kOsc2 | kOsc3, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Inputs in;
        c.patch(in);
        const Plan plan = Plan::derive(in);
        EXPECT_EQ(plan.pitchModulated, c.pitch);
        EXPECT_EQ(plan.levelModulated, c.level);
        EXPECT_EQ(plan.foldModulated, c.fold);
        EXPECT_EQ(plan.clipped, c.clipped);
        EXPECT_EQ(plan.carriers, c.carriers);
        EXPECT_EQ(plan.fmReceivers, c.fmReceivers);
        EXPECT_EQ(plan.oscUpdatedPerFrame, c.updatedPerFrame);
        EXPECT_EQ(plan.oscModulated, c.modulated);
    }
}

// Two recomputes apply what an earlier change left pending; a third with nothing changed
// would change nothing. Skipping one must leave the oscillators' pitch settled.
TEST(CSettledInputsTest, OnlyAThirdRecomputeWithNothingChangedIsSkipped)
{
    CSettledInputs settled;
    CSettledInputs::RenderedOscInputs rendered{};
    // Expects two recomputes to run and later ones to be skipped. It ends with the pitch settled,
    // which is the state the next change has to undo.
    const auto expectRunRunSkip = [&](const char* after)
    {
        SCOPED_TRACE(after);
        EXPECT_FALSE(settled.recomputeRepeats(rendered));
        EXPECT_FALSE(settled.oscPitchSettled());
        EXPECT_FALSE(settled.recomputeRepeats(rendered));
        // Stands for the oscillator update that follows a recompute that ran; the settled pitch
        // expected below comes after it.
        settled.markOscillatorsUpdated();
        EXPECT_TRUE(settled.recomputeRepeats(rendered));
        EXPECT_TRUE(settled.recomputeRepeats(rendered));
        EXPECT_TRUE(settled.oscPitchSettled());
    };
    expectRunRunSkip("the first");
    // The array starts at +0, and -0.0 == 0.0 is true, so a plain floating-point comparison would
    // miss this change and skip too early.
    rendered[4] = -0.0; // +0 and -0 may derive differently
    expectRunRunSkip("zero of the other sign");
    rendered[4] = 2.0; // oscillator 2's FM ratio, as the voice left it
    expectRunRunSkip("an input the voice wrote");
    // The rendered values stay as they were, so the mark alone must bring back both recomputes.
    settled.markInputsChanged();
    expectRunRunSkip("a control change, an event or a new block");

    // The last run left the pitch settled; moving it must clear that without any recompute in
    // between.
    settled.markPitchMoved();
    EXPECT_FALSE(settled.oscPitchSettled());
}

} // namespace
