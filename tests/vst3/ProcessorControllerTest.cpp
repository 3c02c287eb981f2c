/*
 * Drives a processor through its edit-controller interface and checks how it answers odd values,
 * typed texts, program changes and restored states. The range tests walk the published parameter
 * list and compare each answer with the answer at 0.0 or 1.0, or with the value held before. The
 * later tests attach LockingHost as component handler: a program or controller state goes in under
 * its lock and leaves a restart owed, which the next text, conversion or save call on the UI
 * thread delivers. LinkedControls replaces the synth where a dependent value has to be simple
 * enough to work out by hand.
 */
#include "GuardedText.h"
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

// A host that holds, during its own calls into the plug-in, the lock its restart handling
// takes: any call back into it from inside such a call is recorded (a real one freezes). On a
// restart it re-reads every value and its text, as a host that caches them does.
class LockingHost final : public IComponentHandler
{
public:
    // Registers this object's address with the processor, hence no copying. Declare it after the
    // ProcessorHost, so that it is destroyed first and can unregister while the processor still
    // exists.
    explicit LockingHost(Deva2DEV3::Processor* p) : m_processor(p)
    {
        m_processor->setComponentHandler(this);
    }
    ~LockingHost() { m_processor->setComponentHandler(nullptr); }
    LockingHost(const LockingHost&) = delete;
    LockingHost& operator=(const LockingHost&) = delete;

    // Only calls made through here count as the host's own locked calls. Calls made directly on
    // the processor leave the flag false, so a restart they bring is noted in restarts but not in
    // reentries.
    template <typename Call>
    tresult locked(Call call)
    {
        m_locked = true;
        const tresult result = call();
        m_locked = false;
        return result;
    }
    tresult set(ParamID id, ParamValue value)
    {
        return locked([&] { return m_processor->setParamNormalized(id, value); });
    }

    tresult PLUGIN_API beginEdit(ParamID) override { return called("beginEdit"); }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return called("performEdit"); }
    tresult PLUGIN_API endEdit(ParamID) override { return called("endEdit"); }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        called("restartComponent");
        restarts.push_back(flags);
        // The flags are a bit set, so the values are read again whenever this bit is among them.
        // These reads include text requests, the very calls that deliver an owed restart, so the
        // processor must regard the restart as delivered before it calls here, or the two would
        // call each other again.
        if (flags & kParamValuesChanged)
        {
            String128 text;
            for (const ParameterInfo& info : publishedParameters(*m_processor))
            {
                cache[info.id] = m_processor->getParamNormalized(info.id);
                m_processor->getParamStringByValue(info.id, cache[info.id], text);
            }
        }
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IComponentHandler)
        QUERY_INTERFACE(iid, obj, IComponentHandler::iid, IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    // The tests own this object on the stack, so the reference count is a constant and release
    // deletes nothing.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::vector<std::string> reentries;
    std::vector<int32> restarts;
    std::map<ParamID, ParamValue> cache;

private:
    // Records a callback only while the lock is held and reports success either way, so the
    // processor carries on and the test finds the names afterwards.
    tresult called(const char* what)
    {
        if (m_locked)
            reentries.emplace_back(what);
        return kResultOk;
    }

    Deva2DEV3::Processor* m_processor;
    bool m_locked = false;
};

TEST(ProcessorControllerTest, ProgramChangeTellsTheHostOnlyAfterItsCallReturned)
{
    ProcessorHost host;
    LockingHost fake(host.processor);
    IEditController& c = *host.processor;
    // Moves the cutoff away from the program's value first, so that the 0.5 read below can only
    // come from the program.
    ASSERT_EQ(fake.set(25, 0.9), kResultOk);

    ASSERT_EQ(fake.set(kPresets, 0.0), kResultOk);
    // The streamed part of the assertion is evaluated only when it fails, so front() is not
    // reached on an empty list.
    EXPECT_TRUE(fake.reentries.empty()) << fake.reentries.front();
    EXPECT_DOUBLE_EQ(c.getParamNormalized(25), 0.5) << "the values are right at once";
    EXPECT_TRUE(fake.restarts.empty());

    // The host's next text request, on its UI thread, brings the restart with it, once.
    shown(c, 25, 0.5);
    ASSERT_EQ(fake.restarts, std::vector<int32>{kParamValuesChanged});
    EXPECT_DOUBLE_EQ(fake.cache[25], 0.5);
    // The debt is paid by now, so neither another text request nor a conversion may bring a second
    // restart.
    shown(c, 25, 0.5);
    c.normalizedParamToPlain(25, 0.5);
    EXPECT_EQ(fake.restarts.size(), 1u);

    EXPECT_EQ(fake.set(kPresets, kNaN), kResultFalse);
    shown(c, 25, 0.5);
    EXPECT_EQ(fake.restarts.size(), 1u) << "a refused program value changes nothing";
}

TEST(ProcessorControllerTest, OwedRestartWaitsForTheUiThread)
{
    ProcessorHost host;
    LockingHost fake(host.processor);
    IEditController& c = *host.processor;
    ASSERT_EQ(fake.set(kPresets, 0.0), kResultOk);

    // Both kinds of call that can deliver a restart are tried from a second thread, and neither
    // may do so. The join comes before restarts is read, so the two threads do not touch it at the
    // same time.
    std::thread other(
        [&]
        {
            shown(c, 25, 0.5);
            c.plainParamToNormalized(25, 100.0);
        });
    other.join();
    EXPECT_TRUE(fake.restarts.empty());

    // The same conversion from the thread that built the host does deliver it. The restart is thus
    // kept while other threads call, not lost.
    c.plainParamToNormalized(25, 100.0);
    EXPECT_EQ(fake.restarts.size(), 1u);
}

TEST(ProcessorControllerTest, APresetTheAudioThreadLoadsBringsARestartAtTheNextSave)
{
    // A host that keeps its own copy of every value and lets output changes pass it by would
    // save one thing and show another: its next save on the UI thread makes it read them again.
    ProcessorHost host;
    LockingHost fake(host.processor);
    auto& synth = *static_cast<CQuorSynth*>(host.processor->plugIn());
    // A control's position in the table serves as its parameter id.
    const ParamID cutoff = findQuorControlById(QuorControlId::m_dFcControl)->position;
    ASSERT_EQ(fake.set(cutoff, 0.9), kResultOk);
    // Converted now, while no restart is owed: the same call after the bank load would deliver the
    // restart and spoil the checks below.
    const double setByHost = host.processor->normalizedParamToPlain(cutoff, 0.9);
    host.process(16);
    (void)host.state();
    EXPECT_TRUE(fake.restarts.empty()) << "nothing was loaded";

    host.changes.add(findQuorControlById(QuorControlId::m_bank)->position, {{0, 1.0}});
    // The order matters: the first block carries the bank choice to the synth, the flush waits for
    // the worker, and the second block lets the audio side take up what was loaded.
    host.process(16);
    synth.m_bankWorker.flush();
    host.process(16);
    // If the loaded record held the same cutoff as the host, the rest of the test would prove
    // nothing, so it stops here.
    ASSERT_NE(synth.hostPlain(cutoff), setByHost) << "the record's cutoff";
    EXPECT_TRUE(fake.restarts.empty()) << "never from the audio thread";

    // The host hands the reported value to its controller (no conversion call, which would
    // bring the restart too), then saves.
    const Parameter* p = host.processor->getParameterObject(cutoff);
    ASSERT_NE(p, nullptr);
    host.processor->setParamNormalized(cutoff, p->toNormalized(synth.hostPlain(cutoff)));
    EXPECT_TRUE(fake.restarts.empty());
    (void)host.state();
    ASSERT_EQ(fake.restarts, std::vector<int32>{kParamValuesChanged});
    EXPECT_EQ(fake.cache[cutoff], host.processor->getParamNormalized(cutoff));
    (void)host.state();
    EXPECT_EQ(fake.restarts.size(), 1u);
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
    // Parameter 1 is Follower: 8.0 / 2 = 4.0 on a range of 0 to 10. It is read before any block
    // has run, so the controller must have followed the link by itself.
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(1), 0.4);
    host.process(16);
    EXPECT_DOUBLE_EQ(plugIn.leader, 8.0);
    EXPECT_DOUBLE_EQ(plugIn.follower, 4.0);

    shown(*host.processor, 1, 0.5);
    EXPECT_EQ(fake.restarts, std::vector<int32>{kParamValuesChanged});
    EXPECT_DOUBLE_EQ(fake.cache[1], 0.4);
}

TEST(ProcessorControllerTest, DependentControlsFollowARestoredControllerState)
{
    ProcessorHost host(&makeLinked);
    auto& plugIn = *static_cast<LinkedControls*>(host.processor->plugIn());
    // Parameter 0 is Leader, and 0.6 of its range is 6.0. The change goes through a block so that
    // the plug-in's own variable holds it before the state is saved.
    host.changes.add(0, {{0, 0.6}});
    host.process(16);
    ASSERT_DOUBLE_EQ(plugIn.leader, 6.0);
    const auto saved = host.state();

    LockingHost fake(host.processor);
    // Passing true restores the controller's side only, and it runs under the lock, so a call back
    // to the host during the restore would be recorded.
    ASSERT_EQ(fake.locked([&] { return host.setState(saved, true); }), kResultOk);
    EXPECT_TRUE(fake.reentries.empty()) << fake.reentries.front();
    EXPECT_TRUE(fake.restarts.empty());
    // Follower is derived from the restored Leader: 6.0 / 2 = 3.0, or 0.3 normalized.
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(1), 0.3);
    host.process(16);
    EXPECT_DOUBLE_EQ(plugIn.follower, 3.0);

    shown(*host.processor, 1, 0.5);
    EXPECT_EQ(fake.restarts, std::vector<int32>{kParamValuesChanged});
}

} // namespace
