#include "GuardedText.h"
#include "LockingHost.h"
#include "PrivateBank.h"
#include "ProcessorHost.h"

#include "support/PeriodMeasure.h"

#include "synth/CQuorSynth.h"
#include "synth/QuorSynthControlTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

// The edit-controller side as a host sees it: values limited to [0, 1] at every entry, texts
// that never overrun the host's buffer, defaults a host can send back, and a program change
// that never calls the host from inside the host's own call.

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using korvane::test::boundControl;
using korvane::test::GuardedText;
using korvane::test::LockingHost;
using korvane::test::ProcessorHost;
using korvane::test::toAscii;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Setting this parameter selects a program, so one set can move many other parameters. The tests
// use 0.0, which picks program 0.
constexpr ParamID kPresets = 0x70727374;
constexpr ParamID kPitchBend = 2048;

// Values a host or a script may pass where a normalized value belongs.
const double kOutOfRange[] = {-1.0,   2.0,  1e122, 1e300,
                              -1e300, kInf, -kInf, std::numeric_limits<double>::max()};

// Walks by index, which is not the parameter id: ids such as 2048 or 32768 lie far beyond the
// count. The result is a snapshot, so callers can change parameters while they loop over it.
std::vector<ParameterInfo> publishedParameters(IEditController& c)
{
    std::vector<ParameterInfo> all;
    for (int32 i = 0; i < c.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        EXPECT_EQ(c.getParameterInfo(i, info), kResultOk);
        all.push_back(info);
    }
    return all;
}

std::string describe(const ParameterInfo& info, double value)
{
    return toAscii(info.title) + " (" + std::to_string(info.id) + ") at " + std::to_string(value);
}

// Expects the call to succeed, so it does not suit NaN, which the controller refuses. The later
// tests also use it for its side effect: on the UI thread a text request delivers a restart that
// is owed.
std::string shown(IEditController& c, ParamID id, double value)
{
    GuardedText text;
    EXPECT_EQ(c.getParamStringByValue(id, value, text.text()), kResultOk);
    return text.ascii();
}

// ---- Host values outside [0, 1] ---------------------------------------------------------

TEST(ProcessorControllerTest, NoValueOverrunsTheHostText)
{
    ProcessorHost host;
    IEditController& c = *host.processor;
    for (const ParameterInfo& info : publishedParameters(c))
        for (double value : kOutOfRange)
        {
            SCOPED_TRACE(describe(info, value));
            GuardedText text;
            // The result code is left unchecked on purpose here: this test is only about the
            // buffer, and the text itself is compared in the next one.
            EXPECT_NO_THROW(c.getParamStringByValue(info.id, value, text.text()));
            EXPECT_TRUE(text.guardIntact());
            EXPECT_TRUE(text.terminated());
        }
}

TEST(ProcessorControllerTest, OutOfRangeValuesShowTheNearestEnd)
{
    ProcessorHost host;
    IEditController& c = *host.processor;
    for (const ParameterInfo& info : publishedParameters(c))
        for (double value : kOutOfRange)
        {
            SCOPED_TRACE(describe(info, value));
            std::string text;
            ASSERT_NO_THROW(text = shown(c, info.id, value));
            // None of the listed values lies between 0 and 1, so comparing with 0.5 is enough to
            // pick the nearest end: 2.0 must read like 1.0, and -1.0 like 0.0.
            EXPECT_EQ(text, shown(c, info.id, value > 0.5 ? 1.0 : 0.0));
        }
}

TEST(ProcessorControllerTest, NaNIsRefusedAndChangesNothing)
{
    ProcessorHost host;
    IEditController& c = *host.processor;
    for (const ParameterInfo& info : publishedParameters(c))
    {
        SCOPED_TRACE(describe(info, kNaN));
        // Read before the refused set, because this value is the yardstick for the three checks
        // that follow. Exact equality is right, as nothing may have been stored or rounded in
        // between.
        const ParamValue before = c.getParamNormalized(info.id);
        EXPECT_EQ(c.setParamNormalized(info.id, kNaN), kResultFalse);
        EXPECT_EQ(c.getParamNormalized(info.id), before);

        GuardedText text;
        ASSERT_NO_THROW(
            EXPECT_EQ(c.getParamStringByValue(info.id, kNaN, text.text()), kResultFalse));
        EXPECT_TRUE(text.guardIntact());
        // The host's next display of the parameter works.
        EXPECT_NO_THROW(shown(c, info.id, c.getParamNormalized(info.id)));

        // The conversions return a bare number and cannot report a refusal, so for NaN they answer
        // as if the parameter's current value had been passed.
        EXPECT_EQ(c.normalizedParamToPlain(info.id, kNaN),
                  c.normalizedParamToPlain(info.id, before));
        EXPECT_EQ(c.plainParamToNormalized(info.id, kNaN), before);
    }
}

TEST(ProcessorControllerTest, StoredAndConvertedValuesStayInRange)
{
    ProcessorHost host;
    IEditController& c = *host.processor;
    for (const ParameterInfo& info : publishedParameters(c))
    {
        // The plain ends come from the conversion under test, so the comparison below can be exact
        // and needs no knowledge of each parameter's range.
        const double low = c.normalizedParamToPlain(info.id, 0.0);
        const double high = c.normalizedParamToPlain(info.id, 1.0);
        for (double value : kOutOfRange)
        {
            SCOPED_TRACE(describe(info, value));
            const double end = value > 0.5 ? 1.0 : 0.0;
            EXPECT_EQ(c.normalizedParamToPlain(info.id, value), value > 0.5 ? high : low);
            // Here the value is a plain one and may well be legal: on a control from 0 to 10, a
            // plain 2.0 is 0.2. Only the range of the result can therefore be asserted for every
            // parameter, not which end it lands on.
            const ParamValue n = c.plainParamToNormalized(info.id, value);
            EXPECT_GE(n, 0.0);
            EXPECT_LE(n, 1.0);
            // Read-only parameters skip only the set; their conversions are checked above. The
            // value is read back right after its own set, so a later set that moves other
            // parameters, as a program does, cannot disturb the check.
            if ((info.flags & ParameterInfo::kIsReadOnly) == 0)
            {
                EXPECT_EQ(c.setParamNormalized(info.id, value), kResultOk);
                EXPECT_EQ(c.getParamNormalized(info.id), end);
            }
        }
    }
}

TEST(ProcessorControllerTest, TypedTextsGiveValuesInRange)
{
    ProcessorHost host;
    IEditController& c = *host.processor;
    // A lone surrogate is what a broken host or a script may hand over: no UTF-8 exists for it.
    const std::u16string loneSurrogate = {char16_t(0xDE31), u'.', u'5'};
    // The texts cover different ways to leave the range: words for non-finite numbers, 1e999
    // beyond a double, 1e308 within a double but beyond a float, a hexadecimal 512, a decimal
    // comma and no text at all. Whether one is read or refused may differ between parameters, so
    // both results are accepted below.
    const std::u16string typed[] = {u"nan",   u"-nan", u"inf",   u"-inf", u"1e999", u"-1e999",
                                    u"1e308", u"-5",   u"0x1p9", u"12,5", u"",      loneSurrogate};
    for (const ParameterInfo& info : publishedParameters(c))
        for (const std::u16string& t : typed)
        {
            SCOPED_TRACE(toAscii(info.title) + " typed " + toAscii(t.c_str()));
            // The interface takes a pointer to non-const characters, so each call gets its own
            // copy and the table stays intact for the next parameter.
            std::u16string copy = t;
            // A starting value inside the range, so that a refused text which still wrote
            // something shows up as a change from 0.25.
            ParamValue n = 0.25;
            tresult result = kResultFalse;
            ASSERT_NO_THROW(result = c.getParamValueByString(info.id, copy.data(), n));
            EXPECT_TRUE(result == kResultOk || result == kResultFalse) << "read or refused";
            if (result == kResultOk)
            {
                EXPECT_GE(n, 0.0);
                EXPECT_LE(n, 1.0);
            }
            else
            {
                EXPECT_EQ(n, 0.25) << "a refused text leaves the value alone";
            }
        }
}

// ---- Texts of the linear ranges ---------------------------------------------------------

TEST(ProcessorControllerTest, LinearRangesKeepTheirTexts)
{
    ProcessorHost host;
    IEditController& c = *host.processor;
    // Each row fixes the exact text for one normalized value, and with it the number of decimals
    // that control shows. The mapping is linear: the octave control runs from -3 at 0.0 to 3 at
    // 1.0, and the cutoff shows 50.000 at 0.25.
    const struct
    {
        const char* name;
        ParamID id;
        double value;
        const char* text;
    } cases[] = {
        {"cutoff, three decimals", 25, 0.25, "50.000"},  {"int octave, none", 6, 1.0, "3"},
        {"int octave, negative", 6, 0.0, "-3"},          {"joystick, two", 32773, 0.25, "0.25"},
        {"pitch bend, one", kPitchBend, 0.5, "0.5"},     {"button, none", 32768, 1.0, "1"},
        {"bypass, the SDK's four", 2056, 1.0, "1.0000"},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(shown(c, k.id, k.value), k.text);
        // Widens character by character, which is correct because the expected texts are plain
        // ASCII.
        std::u16string typed(k.text, k.text + std::char_traits<char>::length(k.text));
        ParamValue n = -1.0;
        ASSERT_EQ(c.getParamValueByString(k.id, typed.data(), n), kResultOk);
        // Compares texts, not numbers: a text holds only the decimals shown, so the value read
        // back may differ slightly from the one that produced it.
        EXPECT_EQ(shown(c, k.id, n), k.text) << "the shown text reads back";
    }
    std::u16string word = u"loud";
    ParamValue n = 0.25;
    EXPECT_EQ(c.getParamValueByString(25, word.data(), n), kResultFalse)
        << "a linear range still refuses a text without a number";
    EXPECT_EQ(n, 0.25);
}

// ---- Defaults ---------------------------------------------------------------------------

TEST(ProcessorControllerTest, EveryDefaultIsANormalizedValue)
{
    ProcessorHost host;
    for (const ParameterInfo& info : publishedParameters(*host.processor))
    {
        SCOPED_TRACE(describe(info, info.defaultNormalizedValue));
        EXPECT_GE(info.defaultNormalizedValue, 0.0);
        EXPECT_LE(info.defaultNormalizedValue, 1.0);
    }
}

// Plays note 69 and returns the measured frequency of half a second of output: 24000 frames at
// 48000 per second. The rate is written out here, so the host must have been built with its
// default sample rate. The search runs from 50 to 4000 Hz, well around the 440 Hz of that note in
// standard tuning.
double playedHz(ProcessorHost& host)
{
    host.events.noteOn(0, 69, 0.8f);
    const auto out = host.render(24000);
    return korvane::test::periodicityHz(out, 48000, 50.0, 4000.0, 4800);
}

// A reopened session: the host sends every parameter it lists back at its default.
TEST(ProcessorControllerTest, DefaultsSentBackByAHostKeepNotesInTune)
{
    ProcessorHost fresh;
    const double reference = playedHz(fresh);
    // The reference is the divisor below, so a note without a measurable pitch has to stop the
    // test here.
    ASSERT_GT(reference, 0.0);

    ProcessorHost reopened;
    for (const ParameterInfo& info : publishedParameters(*reopened.processor))
        if ((info.flags & ParameterInfo::kIsReadOnly) == 0)
            reopened.changes.add(info.id, {{0, info.defaultNormalizedValue}});
    // All defaults arrive together in one short block before the note is queued, so the note
    // starts with them already applied.
    reopened.process(16);
    // A ratio keeps the test independent of the synth's absolute tuning. The tolerance of 1e-4 is
    // about 0.17 cent, or 0.044 Hz at 440 Hz.
    EXPECT_NEAR(playedHz(reopened) / reference, 1.0, 1e-4);
}

// ---- Program change and the host's own calls ---------------------------------------------

// The value a block reported for a parameter as an output change; NaN when it reported none.
double reported(IParameterChanges& changes, ParamID id)
{
    const auto values = korvane::test::lastValues(changes);
    const auto it = values.find(id);
    return it == values.end() ? kNaN : it->second;
}

TEST(ProcessorControllerTest, ProgramChangeTellsTheHostFromOurTimerOrItsNextSave)
{
    // The editor's timer where a view is open; the host's next save where none is.
    for (const bool timer : {true, false})
    {
        SCOPED_TRACE(timer ? "timer" : "save");
        ProcessorHost host;
        LockingHost fake(host.processor);
        ASSERT_EQ(fake.set(25, 0.9), kResultOk);

        ASSERT_EQ(fake.set(kPresets, 0.0), kResultOk);
        EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(25), 0.5) << "right at once";
        // The host's calls into the controller, however many, never bring a call back.
        fake.show(25);
        fake.show(0);
        EXPECT_TRUE(fake.reentries.empty()) << fake.reentries.front();
        EXPECT_TRUE(fake.restarts.empty());

        // The next block tells the host of the program's values, as of any processor change.
        host.process(16);
        EXPECT_DOUBLE_EQ(reported(host.outputChanges, 25), 0.5);

        // One restart; the host reads the values back under its lock.
        if (timer)
            host.processor->deliverOwedNotices();
        else
            (void)host.state();
        EXPECT_TRUE(fake.reentries.empty()) << fake.reentries.front();
        ASSERT_EQ(fake.restarts, std::vector<int32>{kParamValuesChanged});
        EXPECT_DOUBLE_EQ(fake.cache[25], 0.5);
        host.processor->deliverOwedNotices();
        (void)host.state();
        EXPECT_EQ(fake.restarts.size(), 1u);

        EXPECT_EQ(fake.set(kPresets, kNaN), kResultFalse);
        host.processor->deliverOwedNotices();
        EXPECT_EQ(fake.restarts.size(), 1u) << "a refused program value changes nothing";
    }
}

TEST(ProcessorControllerTest, OwedNoticesWaitForTheUiThreadAndForTheRestartUnderWay)
{
    ProcessorHost host;
    LockingHost fake(host.processor);
    ASSERT_EQ(fake.set(kPresets, 0.0), kResultOk);

    std::thread other([&] { host.processor->deliverOwedNotices(); });
    other.join();
    EXPECT_TRUE(fake.restarts.empty()) << "another thread";

    // A host that turns its event loop while it handles the restart runs our timer there, with
    // a new notice owed by then.
    fake.whileRestarting = [&]
    {
        fake.set(kPresets, 0.0);
        host.processor->deliverOwedNotices();
    };
    host.processor->deliverOwedNotices();
    fake.whileRestarting = nullptr;
    EXPECT_EQ(fake.restarts.size(), 1u);
    EXPECT_TRUE(host.processor->restartOwed());
    host.processor->deliverOwedNotices();
    EXPECT_EQ(fake.restarts.size(), 2u);
    EXPECT_TRUE(fake.reentries.empty()) << fake.reentries.front();
}

TEST(ProcessorControllerTest, APresetTheAudioThreadLoadsReachesTheControllerAndTheHost)
{
    // A host that keeps its own copy of every value and lets output changes pass it by would
    // save one thing and show another.
    ProcessorHost host;
    auto& synth = *static_cast<CQuorSynth*>(host.processor->plugIn());
    korvane::test::PrivateBank bank(synth);
    LockingHost fake(host.processor);
    const ParamID cutoff = findQuorControlById(QuorControlId::m_dFcControl)->position;
    const ParamID waveform = findQuorControlById(QuorControlId::m_uOscWaveform)->position;
    ASSERT_EQ(fake.set(cutoff, 0.9), kResultOk);
    // Anywhere in a list entry's step, as a host that draws values at random sets it.
    const double entryTwo = 2.4 / 10.0;
    ASSERT_EQ(fake.set(waveform, entryTwo), kResultOk);
    host.process(16);
    const double setByHost = host.processor->normalizedParamToPlain(cutoff, 0.9);
    host.processor->deliverOwedNotices();
    EXPECT_TRUE(fake.restarts.empty()) << "nothing was loaded";

    // The record holds another cutoff and the same waveform.
    CQuorSynth recorded;
    recorded.setPlain(cutoff, 40.0f);
    recorded.setPlain(waveform, 2.0f);
    const int record = static_cast<int>(
        synth.hostPlain(findQuorControlById(QuorControlId::m_PresetNumber)->position));
    ASSERT_TRUE(bank.save(record, recorded, "cut 40"));
    host.changes.add(findQuorControlById(QuorControlId::m_bank)->position, {{0, 1.0}});
    host.process(16);
    CQuorSynthProbe(synth).bankWorker().flush();
    host.process(16);
    ASSERT_NE(synth.hostPlain(cutoff), setByHost);
    EXPECT_TRUE(fake.restarts.empty()) << "never from the audio thread";
    const Parameter* p = host.processor->getParameterObject(cutoff);
    ASSERT_NE(p, nullptr);
    const double loaded = p->toNormalized(synth.hostPlain(cutoff));
    EXPECT_DOUBLE_EQ(reported(host.outputChanges, cutoff), loaded);

    // Before the host hears anything, the controller already holds what a save would store; a
    // value the record did not change keeps the host's own form.
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(cutoff), loaded);
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(waveform), entryTwo);
    fake.show(cutoff);
    EXPECT_TRUE(fake.restarts.empty());

    // A save brings the restart, and the host's copy is what it saved.
    (void)host.state();
    ASSERT_EQ(fake.restarts, std::vector<int32>{kParamValuesChanged});
    EXPECT_DOUBLE_EQ(fake.cache[cutoff], loaded);
    EXPECT_DOUBLE_EQ(fake.cache[waveform], entryTwo);
    EXPECT_TRUE(fake.reentries.empty()) << fake.reentries.front();
}

// Moving "Leader" drags "Follower" to half its value: the plug-in asks for that through the
// control updates the frame collects after a program or a restored controller state.
class LinkedControls final : public CPlugIn
{
public:
    LinkedControls()
    {
        m_isSynth = true;
        m_renderInBlocks = true;
        m_presetNames[0] = "Init";
        // Runs in the constructor, so the controls exist as soon as the object does. The guard on
        // the count makes a later call harmless instead of adding both controls twice.
        buildControls();
    }
    bool buildControls() override
    {
        if (m_controls.count() > 0)
            return true;
        // The control ids are 1 and 2, but the host's parameter ids follow the order of appending:
        // Leader is parameter 0 and Follower is parameter 1.
        CControlSpec lead = boundControl(1, "Leader", &leader, 0.0f, 10.0f);
        lead.presetValues[0] = 8.0;
        m_controls.append(lead);
        CControlSpec follow = boundControl(2, "Follower", &follower, 0.0f, 10.0f);
        // Deliberately not half of 8.0: without the link a program would leave Follower at 1.0, or
        // 0.1 normalized, and with it at 4.0, or 0.4.
        follow.presetValues[0] = 1.0;
        m_controls.append(follow);
        finishControls();
        return true;
    }
    // Values here are plain, not normalized: Leader at 8.0 asks for Follower at 4.0. The list is a
    // single node ended by the null pointer, and it is not freed here, so it passes to the caller.
    // Any other control returns false and leaves the list untouched, which also ends the chain at
    // Follower.
    bool collectControlUpdates(int controlId, ControlUpdate** list, bool, float value) override
    {
        if (controlId != 1)
            return false;
        *list = new ControlUpdate{2, value / 2.0f, nullptr};
        return true;
    }
    bool renderBlock(float**, float** outputs, uint32_t, uint32_t frames) override
    {
        std::fill(outputs[0], outputs[0] + frames, 0.0f);
        std::fill(outputs[1], outputs[1] + frames, 0.0f);
        return true;
    }
    double leader = 0.0;
    double follower = 0.0;
};

CPlugIn* makeLinked()
{
    return new LinkedControls;
}

TEST(ProcessorControllerTest, DependentControlsFollowAProgramWithoutCallingTheHostBack)
{
    ProcessorHost host(&makeLinked);
    LockingHost fake(host.processor);
    auto& plugIn = *static_cast<LinkedControls*>(host.processor->plugIn());

    ASSERT_EQ(fake.set(kPresets, 0.0), kResultOk);
    EXPECT_TRUE(fake.reentries.empty()) << fake.reentries.front();
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(1), 0.4);
    host.process(16);
    EXPECT_DOUBLE_EQ(plugIn.leader, 8.0);
    EXPECT_DOUBLE_EQ(plugIn.follower, 4.0);

    host.processor->deliverOwedNotices();
    EXPECT_EQ(fake.restarts, std::vector<int32>{kParamValuesChanged});
    EXPECT_NEAR(fake.cache[0], 0.8, 1e-6);
    EXPECT_DOUBLE_EQ(fake.cache[1], 0.4);
}

TEST(ProcessorControllerTest, DependentControlsFollowARestoredControllerState)
{
    ProcessorHost host(&makeLinked);
    auto& plugIn = *static_cast<LinkedControls*>(host.processor->plugIn());
    host.changes.add(0, {{0, 0.6}});
    host.process(16);
    ASSERT_DOUBLE_EQ(plugIn.leader, 6.0);
    const auto saved = host.state();

    LockingHost fake(host.processor);
    ASSERT_EQ(fake.locked([&] { return host.setState(saved, true); }), kResultOk);
    EXPECT_TRUE(fake.reentries.empty()) << fake.reentries.front();
    EXPECT_TRUE(fake.restarts.empty());
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(1), 0.3);
    host.process(16);
    EXPECT_DOUBLE_EQ(plugIn.follower, 3.0);

    host.processor->deliverOwedNotices();
    EXPECT_EQ(fake.restarts, std::vector<int32>{kParamValuesChanged});
    EXPECT_TRUE(fake.reentries.empty()) << fake.reentries.front();
}

} // namespace
