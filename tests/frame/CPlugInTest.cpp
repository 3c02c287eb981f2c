/*
 * Checks how values reach the variables bound to a plug-in's controls and what is reported on the
 * way: plain and normalized writes, posted ones, smoothing, joystick mixing, framework messages
 * and per-frame automation. A typical test builds a fresh TestPlugIn, writes to it, then looks at
 * the bound variable and at `changes`, the ids reported so far. For smoothing, prepareToRender
 * comes first, a write sets the target and an advanceSmoothing call moves one frame. The exchange
 * tests share a fixture whose message carries one record per control plus two for the joystick
 * axes.
 */
#include "TestPlugIn.h"

#include "frame/IParamUpdateQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

int idOf(uint32_t position)
{
    return static_cast<int>(TestPlugIn::kIdBase + position);
}

struct WriteCase
{
    const char* name;
    uint32_t position;
    bool plain; // setPlain instead of setNormalized
    float input;
    double expected;
};

double boundValue(const TestPlugIn& p, uint32_t position)
{
    switch (position)
    {
    case TestPlugIn::kInt:
        return p.intValue;
    case TestPlugIn::kFloat:
        return p.floatValue;
    case TestPlugIn::kDouble:
        return p.doubleValue;
    case TestPlugIn::kUInt:
        return p.uintValue;
    default:
        // NAN compares unequal to everything, so a position missing from the switch fails the
        // check instead of matching by chance.
        return NAN;
    }
}

TEST(CPlugInWriteTest, RoundsTruncatesAndMapsByType)
{
    // 2.7 on -3..3 is normalized (2.7 + 3) / 6 = 0.95.
    const WriteCase cases[] = {
        {"int normalized 0.5 is the middle", TestPlugIn::kInt, false, 0.5f, 0},
        {"int normalized rounds 2.7 up", TestPlugIn::kInt, false, 0.95f, 3},
        {"int normalized rounds -2.7 down", TestPlugIn::kInt, false, 0.05f, -3},
        {"int plain truncates 2.7", TestPlugIn::kInt, true, 2.7f, 2},
        {"int plain truncates -2.7 toward zero", TestPlugIn::kInt, true, -2.7f, -2},
        {"uint normalized rounds 1.5 up", TestPlugIn::kUInt, false, 0.5f, 2},
        {"uint normalized rounds 1.4 down", TestPlugIn::kUInt, false, 1.4f / 3.0f, 1},
        {"uint plain rounds 2.5 up", TestPlugIn::kUInt, true, 2.5f, 3},
        {"float normalized above range is limited", TestPlugIn::kFloat, false, 1.5f, 10},
        {"float normalized below range is limited", TestPlugIn::kFloat, false, -0.25f, 0},
        {"float plain stores as given", TestPlugIn::kFloat, true, 7.25f, 7.25},
        {"double normalized maps the range", TestPlugIn::kDouble, false, 0.75f, 0.5},
        {"double plain stores as given", TestPlugIn::kDouble, true, -0.125f, -0.125},
    };
    // The rows rest on the ranges 0..3 for the unsigned control, 0..10 for float and -1..1 for
    // double: normalized 0.75 on the last is -1 + 0.75 * 2 = 0.5. Plain writes differ by type: the
    // int control truncates 2.7 to 2, the unsigned one rounds 2.5 to 3.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestPlugIn p;
        if (c.plain)
            p.setPlain(c.position, c.input);
        else
            p.setNormalized(c.position, false, c.input);
        EXPECT_NEAR(boundValue(p, c.position), c.expected, 1e-6);
        // One report per write, even in the first row, which puts 0 over the int's initial 0. The
        // unsigned control is different, as the next test shows.
        ASSERT_EQ(p.changes.size(), 1u);
        EXPECT_EQ(p.changes[0], idOf(c.position));
    }
}

TEST(CPlugInWriteTest, UnsignedControlKeepsAnUnchangedIndexSilently)
{
    TestPlugIn p;
    p.uintValue = 2;
    p.setNormalized(TestPlugIn::kUInt, false, 0.6f); // 1.8 rounds to 2
    p.setPlain(TestPlugIn::kUInt, 2.2f);
    EXPECT_EQ(p.uintValue, 2u);
    EXPECT_TRUE(p.changes.empty());

    p.setNormalized(TestPlugIn::kUInt, false, 1.0f);
    EXPECT_EQ(p.uintValue, 3u);
    EXPECT_EQ(p.changes, std::vector<int>{idOf(TestPlugIn::kUInt)});
}

TEST(CPlugInWriteTest, AbsentPositionsAndUnboundControlsChangeNothing)
{
    TestPlugIn p;
    p.setNormalized(TestPlugIn::kCount, false, 1.0f);
    p.setPlain(TestPlugIn::kCount + 5, 1.0f);
    p.setNormalized(TestPlugIn::kMeter, false, 1.0f); // dataNone
    p.setPlain(TestPlugIn::kMeter, 1.0f);
    EXPECT_TRUE(p.changes.empty());
    EXPECT_EQ(p.getPlain(TestPlugIn::kCount), 0.0f);
    EXPECT_EQ(p.getNormalized(TestPlugIn::kMeter), 0.0f);

    CPlugIn bare; // never built: no index array at all
    bare.setNormalized(0, true, 0.5f);
    bare.setPlain(0, 0.5f);
    bare.applyQueuedAutomation();
    bare.advanceSmoothing();
    EXPECT_EQ(bare.getNormalized(0), 0.0f);
    // Preparing finds nothing to smooth: its blocks need no splitting, and there is still no
    // control to write or read.
    bare.prepareToRender();
    EXPECT_FALSE(bare.controlsMoveWithinBlocks());
    EXPECT_EQ(bare.controlAt(0), nullptr);
    bare.setPlain(0, 0.5f);
    bare.advanceSmoothing();
    EXPECT_EQ(bare.getPlain(0), 0.0f);
}

TEST(CPlugInWriteTest, NonNumbersAreIgnoredAndHugeValuesLimited)
{
    TestPlugIn p;
    p.intValue = 2;
    p.floatValue = 1.5f;
    // Infinity is ignored like NAN, not limited to an end of the range; finite values, however
    // large, are limited instead, as the writes after the loop show.
    for (float bad : {NAN, INFINITY, -INFINITY})
        for (uint32_t position : {TestPlugIn::kInt, TestPlugIn::kFloat, TestPlugIn::kUInt})
        {
            p.setNormalized(position, true, bad);
            p.setPlain(position, bad);
        }
    EXPECT_EQ(p.intValue, 2);
    EXPECT_EQ(p.floatValue, 1.5f);
    EXPECT_TRUE(p.changes.empty());

    // 1e20 fits no int, and C++ leaves such a conversion undefined, so the limit must be applied
    // before the value becomes an int. The same holds for -5 and the unsigned control.
    p.setPlain(TestPlugIn::kInt, 1e20f);
    EXPECT_EQ(p.intValue, 3) << "the top of the range";
    p.setPlain(TestPlugIn::kUInt, -5.0f);
    EXPECT_EQ(p.uintValue, 0u);
}

// The normalized value of a plain one on the control's range.
float toNormalized(const TestPlugIn& p, uint32_t position, float plain)
{
    // The result is not limited: 1e9 on 0..10 gives 1e8, so it is the write under test that has to
    // limit it. The position must exist and its range must not be empty, or the division has no
    // usable result.
    const CControlSpec& d = *p.controlAt(position);
    return (plain - d.minValue) / (d.maxValue - d.minValue);
}

TEST(CPlugInWriteTest, EveryWriteLandsInTheControlsRange)
{
    // Each way a value reaches a control, with a plain value far beyond either end.
    struct Path
    {
        const char* name;
        void (*write)(TestPlugIn&, uint32_t position, float plain);
    };
    const Path paths[] = {
        {"setPlain", [](TestPlugIn& p, uint32_t i, float v) { p.setPlain(i, v); }},
        {"setNormalized", [](TestPlugIn& p, uint32_t i, float v)
         { p.setNormalized(i, true, toNormalized(p, i, v)); }},
        {"postPlain",
         [](TestPlugIn& p, uint32_t i, float v)
         {
             p.postPlain(i, v);
             p.applyPostedControls();
         }},
        {"postNormalized",
         [](TestPlugIn& p, uint32_t i, float v)
         {
             p.postNormalized(i, toNormalized(p, i, v));
             p.applyPostedControls();
         }},
    };
    // 3e38 is close to the largest float, about 3.4e38, yet still finite, as are its normalized
    // forms. With infinity the write would be ignored and the range's end not reached.
    for (const Path& path : paths)
        for (uint32_t position :
             {TestPlugIn::kInt, TestPlugIn::kFloat, TestPlugIn::kDouble, TestPlugIn::kUInt})
            for (float beyond : {3e38f, -3e38f, 1e9f, -1e9f})
            {
                SCOPED_TRACE(std::string(path.name) + " at position " + std::to_string(position) +
                             " with " + std::to_string(beyond));
                TestPlugIn p;
                path.write(p, position, beyond);
                const CControlSpec& d = *p.controlAt(position);
                const double end = beyond > 0 ? d.maxValue : d.minValue;
                EXPECT_EQ(boundValue(p, position), end);
                EXPECT_EQ(p.hostPlain(position), end);
            }
}

TEST(CPlugInWriteTest, ReadsBackPlainAndNormalizedValues)
{
    TestPlugIn p;
    // Assigned past the setters, so the reads must come from the variables themselves: 2.5 on
    // 0..10 reads 0.25, and 0.5 on -1..1 reads 0.75.
    p.intValue = -3;
    p.floatValue = 2.5f;
    p.doubleValue = 0.5;
    p.uintValue = 3;
    EXPECT_FLOAT_EQ(p.getNormalized(TestPlugIn::kInt), 0.0f);
    EXPECT_FLOAT_EQ(p.getNormalized(TestPlugIn::kFloat), 0.25f);
    EXPECT_FLOAT_EQ(p.getNormalized(TestPlugIn::kDouble), 0.75f);
    EXPECT_FLOAT_EQ(p.getNormalized(TestPlugIn::kUInt), 1.0f);
    EXPECT_FLOAT_EQ(p.getPlain(TestPlugIn::kUInt), 3.0f);
}

TEST(CPlugInControlsTest, FinishingBuildsTheDerivedTables)
{
    TestPlugIn p;
    ASSERT_EQ(p.m_controlCount, static_cast<uint32_t>(TestPlugIn::kCount));
    for (uint32_t i = 0; i < p.m_controlCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.m_controlsByIndex[i], p.m_controls.getAt(i));
        EXPECT_EQ(p.m_controlsByIndex[i]->exchangeIndex, static_cast<int>(i));
        EXPECT_EQ(p.m_exchangeTable[i].index, i);
        EXPECT_EQ(p.m_exchangeTable[i].controlId, static_cast<uint32_t>(idOf(i)));
        EXPECT_FALSE(p.m_exchangeTable[i].changed);
    }
    // The table has two more entries than there are controls, for the joystick axes, so they carry
    // no control's index or id.
    for (uint32_t i = p.m_controlCount; i < p.m_controlCount + 2; ++i)
    {
        EXPECT_EQ(p.m_exchangeTable[i].index, 0u);
        EXPECT_EQ(p.m_exchangeTable[i].controlId, 0u);
    }
    EXPECT_EQ(p.m_joystickX.id, 32773u);
    EXPECT_EQ(p.m_joystickY.id, 32774u);
    EXPECT_STREQ(p.m_joystickX.displayName.c_str(), "MIDI JS X");
    EXPECT_STREQ(p.m_joystickY.displayName.c_str(), "MIDI JS Y");
    EXPECT_EQ(p.m_joystickX.midiController, 16u);
    EXPECT_EQ(p.m_joystickY.midiController, 17u);
}

TEST(CPlugInControlsTest, SecondBuildKeepsTheList)
{
    TestPlugIn p;
    // Comparing addresses is stricter than comparing counts: a rebuilt list with equal contents
    // would leave pointers taken earlier without their object.
    CControlSpec* first = p.m_controls.getAt(0);
    CControlSpec** index = p.m_controlsByIndex;
    p.buildControls();
    EXPECT_EQ(p.m_controls.count(), static_cast<uint32_t>(TestPlugIn::kCount));
    EXPECT_EQ(p.m_controls.getAt(0), first);
    EXPECT_EQ(p.m_controlsByIndex, index);
}

TEST(CPlugInControlsTest, JoystickAxesShareTheSmoothingSetting)
{
    TestPlugIn p(true);
    EXPECT_TRUE(p.m_joystickY.smoothingEnabled);
}

// Frames until a smoothed glide up from `from` to `to` first covers 63.2 % (one time constant).
int framesToOneTimeConstant(TestPlugIn& p, float from, float to)
{
    // 1 - 1/e is about 0.632, so a glide from 0.3 to 0.9 is marked at about 0.679. The comparison
    // in the loop is >=, which suits rising glides alone.
    const float mark = from + (to - from) * (1.0f - std::exp(-1.0f));
    for (int frame = 1; frame < 100000; ++frame)
    {
        p.advanceSmoothing();
        if (p.smoothedValue >= mark)
            return frame;
    }
    return -1;
}

// Long enough for any glide to settle.
void settle(TestPlugIn& p)
{
    // At 48000 Hz one time constant is about 764 frames, so this covers more than 260 of them.
    for (int frame = 0; frame < 200000; ++frame)
        p.advanceSmoothing();
}

TEST(CPlugInSmoothingTest, TimeConstantFollowsSampleRate)
{
    const struct
    {
        int sampleRate;
        int frames; // 100 ms over 2 pi: sampleRate * 0.1 / (2 pi)
    } cases[] = {{44100, 702}, {48000, 764}, {96000, 1528}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sampleRate);
        TestPlugIn p;
        // The rate has to be in place before prepareToRender, which sets up the smoother. At 48000
        // Hz, 4800 / (2 pi) gives 763.9 frames; the tolerance of 2 absorbs the rounding to whole
        // frames.
        p.m_sampleRate = c.sampleRate;
        p.prepareToRender();
        p.setNormalized(TestPlugIn::kSmoothed, false, 1.0f);
        EXPECT_NEAR(framesToOneTimeConstant(p, 0.0f, 1.0f), c.frames, 2);
    }
}

TEST(CPlugInSmoothingTest, SettlesOnTheExactTargetAndStopsNotifying)
{
    TestPlugIn p;
    p.prepareToRender();
    p.setNormalized(TestPlugIn::kSmoothed, false, 0.3f);
    EXPECT_EQ(p.smoothedValue, 0.0f) << "a smoothed write only sets the target";
    EXPECT_TRUE(p.changes.empty() == false);
    // The write itself was reported although the variable had not moved; clearing leaves just the
    // reports made by the steps.
    p.changes.clear();

    int lastNotified = -1;
    for (int frame = 0; frame < 200000; ++frame)
    {
        const size_t before = p.changes.size();
        p.advanceSmoothing();
        if (p.changes.size() != before)
            lastNotified = frame;
        ASSERT_LE(p.changes.size(), before + 1);
    }
    // An exact comparison, since a glide that keeps covering a fraction of the rest can stall a
    // rounding step away from the target.
    EXPECT_EQ(p.smoothedValue, 0.3f);
    ASSERT_GT(lastNotified, 0);
    const size_t settled = p.changes.size();
    p.advanceSmoothing();
    EXPECT_EQ(p.changes.size(), settled);
    EXPECT_EQ(p.smoothedValue, 0.3f);
}

TEST(CPlugInSmoothingTest, SettledSmootherGlidesAgainWhateverWayAWriteArrives)
{
    // A settled smoother is no longer stepped: every write must set it going again, with its
    // full time constant, and it must land exactly on the new target.
    struct Way
    {
        const char* name;
        // The immediate write moves the variable to 0.2 at once, so that glide starts there and
        // not at 0.3.
        float glideFrom;
        void (*write)(TestPlugIn&);
    };
    const Way ways[] = {
        {"new target", 0.3f,
         [](TestPlugIn& p) { p.setNormalized(TestPlugIn::kSmoothed, false, 0.9f); }},
        {"plain value", 0.3f, [](TestPlugIn& p) { p.setPlain(TestPlugIn::kSmoothed, 0.9f); }},
        {"immediate write, then a target", 0.2f,
         [](TestPlugIn& p)
         {
             p.setNormalized(TestPlugIn::kSmoothed, true, 0.2f);
             p.setNormalized(TestPlugIn::kSmoothed, false, 0.9f);
         }},
        {"posted while processing", 0.3f,
         [](TestPlugIn& p)
         {
             p.postNormalized(TestPlugIn::kSmoothed, 0.9f);
             p.applyPostedControls();
         }},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        TestPlugIn p;
        p.m_sampleRate = 48000;
        p.prepareToRender();
        p.setProcessingActive(true);
        p.setNormalized(TestPlugIn::kSmoothed, false, 0.3f);
        settle(p);
        ASSERT_EQ(p.smoothedValue, 0.3f);
        p.changes.clear();

        way.write(p);
        EXPECT_NEAR(framesToOneTimeConstant(p, way.glideFrom, 0.9f), 764, 2);
        // The glide takes about 764 frames to its mark with one report each, so 700 leaves some
        // room but rules out a single report for the write.
        EXPECT_GT(p.changes.size(), 700u) << "each step of the glide is reported";
        settle(p);
        EXPECT_EQ(p.smoothedValue, 0.9f);
    }
}

TEST(CPlugInSmoothingTest, ImmediateWriteIsNotUndoneByTheSmoother)
{
    TestPlugIn p;
    p.prepareToRender();
    p.setNormalized(TestPlugIn::kSmoothed, true, 0.8f);
    EXPECT_EQ(p.smoothedValue, 0.8f);
    // Had the write changed the variable alone, these steps would pull it from 0.8 back toward the
    // old target of 0.
    for (int i = 0; i < 10; ++i)
        p.advanceSmoothing();
    EXPECT_EQ(p.smoothedValue, 0.8f);
}

TEST(CPlugInSmoothingTest, NothingMovesBeforePreparation)
{
    TestPlugIn p;
    p.smoothedValue = 0.5f;
    p.setNormalized(TestPlugIn::kSmoothed, false, 1.0f);
    p.advanceSmoothing();
    EXPECT_EQ(p.smoothedValue, 0.5f);
}

TEST(CPlugInSmoothingTest, PreparationStartsFromTheCurrentValue)
{
    TestPlugIn p;
    p.smoothedValue = 0.6f;
    p.prepareToRender();
    // Drops whatever preparation itself may report. In the 100 frames that follow, a target left
    // at 0 would pull the variable down from 0.6.
    p.changes.clear();
    for (int i = 0; i < 100; ++i)
        p.advanceSmoothing();
    EXPECT_EQ(p.smoothedValue, 0.6f);
    EXPECT_TRUE(p.changes.empty());
}

TEST(CPlugInSmoothingTest, PreparationKeepsAPendingTarget)
{
    // A target set while rendering, then a new preparation before the glide ends: the target
    // stays, and the glide goes on from where the variable stood.
    TestPlugIn p;
    p.prepareToRender();
    p.setNormalized(TestPlugIn::kSmoothed, false, 0.8f);
    for (int i = 0; i < 100; ++i)
        p.advanceSmoothing();
    const float midGlide = p.smoothedValue;
    ASSERT_GT(midGlide, 0.0f);
    ASSERT_LT(midGlide, 0.8f);

    p.m_sampleRate = 96000;
    p.prepareToRender();
    EXPECT_EQ(p.hostPlain(TestPlugIn::kSmoothed), 0.8f);
    EXPECT_EQ(p.smoothedValue, midGlide) << "preparing moves nothing by itself";
    for (int i = 0; i < 200000; ++i)
        p.advanceSmoothing();
    EXPECT_EQ(p.smoothedValue, 0.8f);
}

TEST(CPlugInJoystickTest, MixMatchesKnownPositions)
{
    const struct
    {
        const char* name;
        double x, y;
        bool mode;
        JoystickMix expected;
    } cases[] = {
        {"centre, rotated", 0, 0, true, {0.25, 0.25, 0.25, 0.25, 0.5, 0.5}},
        {"half right, plain", 0.5, 0, false, {0.11886, 0.375093, 0.378047, 0.128, 0.625, 0.625}},
        {"full right, rotated", 1, 0, true, {0, 0, 1, 0.00395349, 1, 0.5}},
        {"corner, plain: bd mix not limited", -1, -1, false, {0, 0, 0, 1, 0.5, -0.0000000009}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const JoystickMix m = CPlugIn::computeJoystickMix(c.x, c.y, c.mode);
        EXPECT_NEAR(m.aWeight, c.expected.aWeight, 1e-5);
        EXPECT_NEAR(m.bWeight, c.expected.bWeight, 1e-5);
        EXPECT_NEAR(m.cWeight, c.expected.cWeight, 1e-5);
        EXPECT_NEAR(m.dWeight, c.expected.dWeight, 1e-5);
        EXPECT_NEAR(m.acMix, c.expected.acMix, 1e-5);
        EXPECT_NEAR(m.bdMix, c.expected.bdMix, 1e-5);
    }
    // Repeated as a strict comparison because the tolerance of 1e-5 would also accept 0 for an
    // expected -0.0000000009.
    EXPECT_LT(CPlugIn::computeJoystickMix(-1, -1, false).bdMix, 0.0);
}

TEST(CPlugInJoystickTest, UnsmoothedAxisNotifiesAtOnce)
{
    TestPlugIn p;
    // The first argument picks the rotated mapping, in which full right at mid height gives a
    // cWeight of 1, as in the table above.
    p.setJoystickX(true, 1.0f);
    ASSERT_EQ(p.joystickCalls.size(), 1u);
    EXPECT_FLOAT_EQ(p.joystickCalls[0].cWeight, 1.0f);
    p.setJoystickY(true, 0.0f);
    EXPECT_EQ(p.joystickCalls.size(), 2u);
    float x = 0, y = 0;
    p.getJoystick(x, y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST(CPlugInJoystickTest, SmoothedAxisOnlySetsTheTargetThenGlides)
{
    TestPlugIn p(true);
    p.prepareToRender();
    p.setJoystickX(true, 1.0f);
    p.setJoystickY(true, -1.0f);
    EXPECT_TRUE(p.joystickCalls.empty());
    EXPECT_EQ(p.m_joystickX.joystickValue, 0.0f);

    for (int i = 0; i < 100000; ++i)
        p.advanceSmoothing();
    EXPECT_EQ(p.m_joystickX.joystickValue, 1.0f);
    EXPECT_EQ(p.m_joystickY.joystickValue, -1.0f);
    // One report covers both axes, and it goes on after they have settled, unlike a smoothed
    // control, which falls silent on its target.
    EXPECT_EQ(p.joystickCalls.size(), 100000u) << "smoothed joystick reports every frame";
}

// The message points at the fixture's own records and host data, so a test can edit these before
// sending. Records 0 to kCount - 1 belong to the controls; the last two are the X and Y axes, in
// that order.
struct CPlugInExchangeTest : ::testing::Test
{
    TestPlugIn p;
    ExchangeRecord records[TestPlugIn::kCount + 2] = {};
    HostInfo host;
    FrameworkMessage msg;

    void SetUp() override
    {
        host.tempoBpm = 133.0;
        msg.exchangeRecords = records;
        msg.data = &host;
        msg.recordCount = TestPlugIn::kCount + 2;
        msg.immediate = true;
    }
};

TEST_F(CPlugInExchangeTest, AppliesOnlyChangedRecords)
{
    records[TestPlugIn::kFloat] = {TestPlugIn::kFloat, 0, 0.5f, 0, true, false};
    // Would move the int to 3, the top of its range, if the changed flag were not respected; the
    // float record gives 0.5 * 10 = 5.
    records[TestPlugIn::kInt] = {TestPlugIn::kInt, 0, 1.0f, 0, false, false};
    p.onFrameworkMessage(kApplyExchangeValues, &msg);
    EXPECT_EQ(p.floatValue, 5.0f);
    EXPECT_EQ(p.intValue, 0);
    EXPECT_EQ(p.m_hostInfo.tempoBpm, 133.0);
    EXPECT_TRUE(p.joystickCalls.empty());
}

TEST_F(CPlugInExchangeTest, MovesTheJoystickWithTheXRecordsMode)
{
    records[TestPlugIn::kCount] = {0, 0, 0, 1.0f, true, true};
    records[TestPlugIn::kCount + 1] = {0, 0, 0, 0.0f, false, false};
    p.onFrameworkMessage(kApplyExchangeValues, &msg);
    ASSERT_EQ(p.joystickCalls.size(), 1u);
    EXPECT_FLOAT_EQ(p.joystickCalls[0].cWeight, 1.0f); // the rotated mapping
    // Y's own record says false, so the mode can come only from X's. Two axis records also lead to
    // just one joystick call.
    EXPECT_TRUE(p.m_joystickY.joystickMode);
}

TEST_F(CPlugInExchangeTest, IgnoresAWrongRecordCount)
{
    records[TestPlugIn::kFloat].changed = true;
    records[TestPlugIn::kFloat].value = 1.0f;
    // No records, the controls without the axes, and one too many. The float record is marked as
    // changed, so an accepted count would show up as a floatValue of 10.
    for (int count : {0, int(TestPlugIn::kCount), int(TestPlugIn::kCount) + 3})
    {
        msg.recordCount = count;
        p.onFrameworkMessage(kApplyExchangeValues, &msg);
        p.onFrameworkMessage(kPublishMeters, &msg);
    }
    EXPECT_EQ(p.floatValue, 0.0f);
    EXPECT_EQ(p.m_hostInfo.tempoBpm, 0.0);
    EXPECT_EQ(msg.exchangeOut, nullptr);
}

TEST_F(CPlugInExchangeTest, PublishesMeterLevels)
{
    p.meterLevel = 0.7f;
    // This flag and the int's below are set beforehand to tell two outcomes apart: publishing
    // clears the float's, but passes over the int and leaves its flag as it was.
    p.m_exchangeTable[TestPlugIn::kFloat].changed = true;
    p.m_controlsByIndex[TestPlugIn::kInt]->exchangeIndex = -1;
    p.m_exchangeTable[TestPlugIn::kInt].changed = true;
    p.onFrameworkMessage(kPublishMeters, &msg);
    // A pointer to the plug-in's own table and not a copy, so it must not outlive the plug-in.
    ASSERT_EQ(msg.exchangeOut, p.m_exchangeTable);
    EXPECT_TRUE(msg.exchangeOut[TestPlugIn::kMeter].changed);
    EXPECT_EQ(msg.exchangeOut[TestPlugIn::kMeter].value, 0.7f);
    EXPECT_FALSE(msg.exchangeOut[TestPlugIn::kFloat].changed);
    EXPECT_TRUE(msg.exchangeOut[TestPlugIn::kInt].changed) << "skipped: no exchange index";
}

TEST(CPlugInMessageTest, TransportIsCopiedOnlyWhenPresent)
{
    TestPlugIn p;
    HostInfo host;
    host.tempoBpm = 97.5;
    host.samplePosition = 4410;
    FrameworkMessage msg;
    // No host data is attached yet, so the tempo must stay at 0. A null message, sent at the end,
    // must also be tolerated: that step passes by not crashing.
    p.onFrameworkMessage(kTransportUpdate, &msg);
    EXPECT_EQ(p.m_hostInfo.tempoBpm, 0.0);
    msg.data = &host;
    p.onFrameworkMessage(kTransportUpdate, &msg);
    EXPECT_EQ(p.m_hostInfo.tempoBpm, 97.5);
    EXPECT_EQ(p.m_hostInfo.samplePosition, 4410u);
    p.onFrameworkMessage(kTransportUpdate, nullptr);
}

TEST(CPlugInMessageTest, ReleasingUpdatesEmptiesTheList)
{
    TestPlugIn p;
    ControlUpdate* list = nullptr;
    EXPECT_FALSE(p.collectControlUpdates(0, &list, false, 0.0f));
    // Each new node goes in front and points at the previous head, giving 2, 1, 0. The nodes come
    // from new, and releaseControlUpdates takes the head's address so it can set it to null.
    for (int i = 0; i < 3; ++i)
        list = new ControlUpdate{i, 1.0f, list};
    p.releaseControlUpdates(&list);
    EXPECT_EQ(list, nullptr);
    p.releaseControlUpdates(nullptr);
    EditorMessage m;
    EXPECT_EQ(p.onEditorMessage(&m), nullptr);
}

// Reports a fixed ramp, one value per frame, for the automation test.
class RampQueue final : public IParamUpdateQueue
{
public:
    uint32_t getParameterIndex() override { return TestPlugIn::kFloat; }
    bool getValueAtOffset(int32_t offset, double* value) override
    {
        // Moves the read position, so the next getNextValue continues at offset + 1.
        frame = offset;
        return getNextValue(value);
    }
    bool getNextValue(double* value) override
    {
        // Advances even when nothing is reported, so `frame` counts the reads; the tests below
        // rely on that.
        const int f = frame++;
        if (f % 2 == 1) // every other frame reports nothing
            return false;
        *value = f * 0.1;
        return true;
    }
    int frame = 0;
};

TEST(CPlugInAutomationTest, QueuedValuesReachTheControlFrameByFrame)
{
    TestPlugIn p;
    RampQueue queue;
    p.attachUpdateQueue(TestPlugIn::kFloat, &queue);
    std::vector<float> seen;
    for (int frame = 0; frame < 5; ++frame)
    {
        p.applyQueuedAutomation();
        seen.push_back(p.floatValue);
    }
    // Frame 2 reports 0.2, which is 2 on 0..10, and frame 4 reports 0.4. Odd frames keep the last
    // value. The first report writes 0 over 0 and still counts, which makes three changes.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.0f, 2.0f, 2.0f, 4.0f}));
    EXPECT_EQ(p.changes.size(), 3u);
}

TEST(CPlugInAutomationTest, DetachedQueueIsReadNoMore)
{
    // A queue points at host data that lives for one block: once detached it is never read.
    struct Way
    {
        const char* name;
        void (*detach)(TestPlugIn&);
    };
    const Way ways[] = {
        {"all queues", [](TestPlugIn& p) { p.detachUpdateQueues(); }},
        {"this queue", [](TestPlugIn& p) { p.attachUpdateQueue(TestPlugIn::kFloat, nullptr); }},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        TestPlugIn p;
        RampQueue queue;
        p.attachUpdateQueue(TestPlugIn::kFloat, &queue);
        for (int frame = 0; frame < 3; ++frame)
            p.applyQueuedAutomation();
        ASSERT_EQ(p.floatValue, 2.0f);
        way.detach(p);
        p.changes.clear();
        for (int frame = 0; frame < 4; ++frame)
            p.applyQueuedAutomation();
        // Still 3 after four more frames: the queue was not asked again, so the unchanged value is
        // not due to an empty answer.
        EXPECT_EQ(queue.frame, 3);
        EXPECT_EQ(p.floatValue, 2.0f);
        EXPECT_TRUE(p.changes.empty());
        EXPECT_EQ(p.controlAt(TestPlugIn::kFloat)->updateQueue, nullptr);

        // The next block attaches it again.
        p.attachUpdateQueue(TestPlugIn::kFloat, &queue);
        // This read is for frame 3, an odd one that reports nothing, so the counter is what shows
        // that the queue is attached again.
        p.applyQueuedAutomation();
        EXPECT_EQ(queue.frame, 4);
    }
}

TEST(CPlugInAutomationTest, EachQueueIsReadOncePerFrameInControlOrder)
{
    // Attached out of order, one twice and one to no control: every frame still reads each
    // queue once and applies the changes in the order of the controls.
    TestPlugIn p;
    RampQueue floatQueue;
    RampQueue doubleQueue;
    p.attachUpdateQueue(TestPlugIn::kDouble, &doubleQueue);
    p.attachUpdateQueue(TestPlugIn::kFloat, &floatQueue);
    p.attachUpdateQueue(TestPlugIn::kDouble, &doubleQueue);
    // An absent control takes no queue; otherwise floatQueue would be read twice per frame and end
    // at 6.
    p.attachUpdateQueue(TestPlugIn::kCount, &floatQueue);
    for (int frame = 0; frame < 3; ++frame)
        p.applyQueuedAutomation();
    EXPECT_EQ(floatQueue.frame, 3);
    EXPECT_EQ(doubleQueue.frame, 3);
    // The ramp reports on even frames only.
    const int f = idOf(TestPlugIn::kFloat);
    const int d = idOf(TestPlugIn::kDouble);
    EXPECT_EQ(p.changes, (std::vector<int>{f, d, f, d}));
}

} // namespace
