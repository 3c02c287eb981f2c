// The processor against hosts that bend the rules or send odd values: calls without buffers,
// states beyond the controls' ranges, invalid tempos and sample rates, events outside their
// block, repeated activation, and plug-ins that throw.
#include "ProcessorHost.h"

#include "frame/IMidiEventList.h"
#include "support/CQuorSynthProbe.h"
#include "support/Measure.h"
#include "synth/CQuorSynth.h"
#include "synth/QuorSynthControlTable.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using korvane::test::boundControl;
using korvane::test::ProcessorHost;
using Bytes = std::vector<unsigned char>;

// Written out as numbers, so these tests do not follow along if the processor renumbers a
// parameter; hosts store such ids in their projects.
constexpr ParamID kBypass = 2056;
constexpr ParamID kModWheel = 2049;
constexpr ParamID kPrograms = 0x70727374;

// The cast is unchecked: use it only on a host built with the default factory. Tests with their
// own plug-in cast to that type instead.
CQuorSynth& synthOf(ProcessorHost& host)
{
    return *static_cast<CQuorSynth*>(host.processor->plugIn());
}

// A control's position serves both as its parameter id and as the index that setPlain, getPlain
// and hostPlain take. The id must be in the table, as the lookup's result is used without a null
// check.
uint32_t positionOf(int id)
{
    return findQuorControlById(id)->position;
}

// The number of bytes follows T, so callers name it where a literal would pick the wrong one:
// append<int16_t>(out, 0) writes two bytes, a bare 0 would write four.
template <typename T>
void append(Bytes& out, T value)
{
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value); // the stream and this machine are little-endian
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// Copies rather than casts the pointer, because a value may start at an offset its type is not
// aligned to. The caller keeps at plus the size within the stream; nothing is checked here.
template <typename T>
T readAt(const Bytes& in, std::size_t at)
{
    T value{};
    std::memcpy(&value, in.data() + at, sizeof value);
    return value;
}

// The control values of a synth state stream, in list order, widened to double.
std::vector<double> controlValues(const Bytes& state)
{
    std::vector<double> values;
    // The values start behind the 8-byte integer that opens the stream.
    std::size_t at = 8;
    for (const QuorControlRow& row : quorControlRows())
    {
        switch (row.type)
        {
        case dataInt:
            values.push_back(readAt<int32_t>(state, at));
            break;
        case dataFloat:
            values.push_back(readAt<float>(state, at));
            break;
        case dataDouble:
            values.push_back(readAt<double>(state, at));
            // A double is 8 bytes long: 4 are added here and 4 with the other types below. An int
            // at 8 followed by a double at 12 puts the next value at 20.
            at += 4;
            break;
        default:
            values.push_back(readAt<uint32_t>(state, at));
            break;
        }
        at += 4;
    }
    return values;
}

// Looks at the first count samples only, since the host's buffers are longer than a block and the
// rest was not written by it.
bool allFinite(const std::vector<float>& samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i]))
            return false;
    return true;
}

// A process call without audio buffers: how a host hands over parameters while stopped.
tresult flush(ProcessorHost& host)
{
    // No output bus is named and there are no frames, so the processor has nothing to render into
    // and must still take the changes.
    ProcessData data{};
    data.numSamples = 0;
    data.inputParameterChanges = &host.changes;
    data.inputEvents = &host.events;
    const tresult result = host.processor->process(data);
    // Emptied as ProcessorHost::process does, so a later render does not send the same input
    // again.
    host.changes.clear();
    host.events.clear();
    return result;
}

// ---- Calls without buffers -----------------------------------------------------------------

TEST(ProcessorFlushTest, ParametersSentWithoutBuffersApplyAndPersist)
{
    ProcessorHost first;
    CQuorSynth& edited = synthOf(first);
    // Set in the synth directly, without a parameter change, so that the saved state differs from
    // a fresh instance in volume and cutoff.
    edited.setPlain(positionOf(QuorControlId::m_dVolume_dB), 0.5f);
    edited.setPlain(positionOf(QuorControlId::m_dFcControl), 150.0f);
    const Bytes restored = first.state();

    ProcessorHost host;
    ASSERT_EQ(host.setState(restored), kResultOk); // posted: the host is processing
    host.changes.add(kBypass, {{0, 1.0}});
    // The cutoff is in the state as 150 and in this change as 0.25, which is 50; the volume is in
    // the state only. Applied in the wrong order, the cutoff would end at 150, and a dropped
    // restore would show in the volume.
    host.changes.add(positionOf(QuorControlId::m_dFcControl), {{0, 0.25}});
    host.events.noteOn(0, 60, 1.0f);
    ASSERT_EQ(flush(host), kResultOk);

    CQuorSynth& synth = synthOf(host);
    EXPECT_TRUE(host.processor->bypassed());
    EXPECT_EQ(synth.m_dVolume_dB, 0.5) << "the restored values come first";
    EXPECT_EQ(synth.m_dFcControl, 50.0) << "the host's change applies on top";
    const Bytes saved = host.state();
    // The stream ends with the bypass in 2 bytes and two floats of 4 bytes each, so the bypass
    // starts 10 bytes before the end.
    EXPECT_EQ(readAt<int16_t>(saved, saved.size() - 10), 1) << "the bypass is in the state";

    ProcessorHost other;
    // Only the controller side gets the state here, so the value read back below comes from there
    // and not from the processor's restore.
    ASSERT_EQ(other.setState(saved, true), kResultOk);
    EXPECT_EQ(other.processor->getParamNormalized(kBypass), 1.0) << "and its controller shows it";

    // Nothing else ran: the note sent with the parameters never sounded.
    EXPECT_EQ(korvane::test::peak(host.render(4800)), 0.0);
}

// ---- State values beyond the controls' ranges ----------------------------------------------

// A synth state stream with every control far beyond one end of its range, by its type.
Bytes stateBeyondRange(bool high)
{
    Bytes out;
    // The leading 8 bytes that controlValues skips.
    append<int64_t>(out, 1);
    for (const QuorControlRow& row : quorControlRows())
    {
        switch (row.type)
        {
        case dataInt:
            append<int32_t>(out, high ? std::numeric_limits<int32_t>::max()
                                      : std::numeric_limits<int32_t>::min());
            break;
        case dataFloat:
            // Still below the largest float, about 3.4e38, so the value is huge but finite and
            // tests the limiting, not the handling of infinity.
            append<float>(out, high ? 3e38f : -3e38f);
            break;
        case dataDouble:
            append<double>(out, high ? 1e300 : -1e300); // beyond single precision too
            break;
        default:
            // An unsigned value cannot go below 0, so the low case sends 0, the least it can hold.
            append<uint32_t>(out, high ? std::numeric_limits<uint32_t>::max() : 0u);
            break;
        }
    }
    // Bypass off, then the joystick's two values. The test expects these at 1 or -1, however far
    // out they were sent.
    append<int16_t>(out, 0);
    append<float>(out, high ? 5.0f : -5.0f);
    append<float>(out, high ? 1e30f : -1e30f);
    return out;
}

// Follows one stream through the places that could disagree: the state saved again, the value the
// synth reports to the host, the value it plays and the controller's normalized value.
TEST(ProcessorStateRangeTest, ValuesBeyondTheRangeLandAtItsEnds)
{
    for (bool high : {true, false})
    {
        SCOPED_TRACE(high ? "above the ranges" : "below the ranges");
        ProcessorHost host;
        const Bytes stream = stateBeyondRange(high);
        ASSERT_EQ(host.setState(stream), kResultOk);
        ASSERT_EQ(host.setState(stream, true), kResultOk);

        // Run before and after rendering, because the state restored while processing is only
        // posted at first: the limits must already show in what is read back, not just once a
        // block has applied them.
        const auto expectEnds = [&](const char* when)
        {
            SCOPED_TRACE(when);
            const std::vector<double> values = controlValues(host.state());
            for (const QuorControlRow& row : quorControlRows())
            {
                const double end = high ? row.maxValue : row.minValue;
                EXPECT_EQ(values[row.position], end) << row.variableName;
                // hostPlain is compared in single precision, so the end is narrowed the same way
                // before the comparison.
                EXPECT_EQ(synthOf(host).hostPlain(row.position), static_cast<float>(end))
                    << row.variableName;
            }
        };
        expectEnds("right after the restore");

        // A held note makes the voices run with every control at its extreme, where a value
        // slipping past the limits would show as infinity or not a number. 800 blocks of 64 are
        // 51200 frames, a little over a second at 48 kHz.
        host.events.noteOn(0, 60, 1.0f);
        for (int block = 0; block < 800; ++block) // a second: the smoothed controls settle
        {
            host.process(64);
            // Checked inside the loop, since each block overwrites the buffers.
            ASSERT_TRUE(allFinite(host.left, 64) && allFinite(host.right, 64)) << block;
        }
        expectEnds("after rendering");
        for (const QuorControlRow& row : quorControlRows())
            EXPECT_EQ(synthOf(host).getPlain(row.position),
                      static_cast<float>(high ? row.maxValue : row.minValue))
                << row.variableName << ": what the synth plays";

        // Start at 0, which is neither expected value, so a call that wrote nothing would fail the
        // checks.
        float x = 0.0f, y = 0.0f;
        synthOf(host).getJoystick(x, y);
        EXPECT_EQ(x, high ? 1.0f : -1.0f);
        EXPECT_EQ(y, high ? 1.0f : -1.0f);

        // The controller limits the same values: host and synth agree.
        for (const QuorControlRow& row : quorControlRows())
            EXPECT_NEAR(host.processor->getParamNormalized(row.position), high ? 1.0 : 0.0, 1e-6)
                << row.variableName;
    }
}

// Two controls and a program whose stored values lie beyond their ranges.
class ProgrammedPlugIn final : public CPlugIn
{
public:
    ProgrammedPlugIn()
    {
        m_isSynth = true;
        m_renderInBlocks = true;
        m_presetNames[0] = "Wild";
        buildControls();
    }
    bool buildControls() override
    {
        // The constructor has already built the controls; a further call must not append them a
        // second time.
        if (m_controls.count() > 0)
            return true;
        CControlSpec l = boundControl(1, "Level", &level, 0.0f, 10.0f);
        l.presetValues[0] = 1e30;
        m_controls.append(l);
        CControlSpec s = boundControl(2, "Steps", &steps, -3.0f, 3.0f);
        // -1e12 does not fit an int, and converting it would be undefined, so the program's value
        // has to be limited before it is converted. The float range of Level is exceeded in the
        // same way with 1e30.
        s.presetValues[0] = -1e12;
        m_controls.append(s);
        finishControls();
        return true;
    }
    double level = 5.0;
    int steps = 0;
};

CPlugIn* makeProgrammed()
{
    return new ProgrammedPlugIn;
}

TEST(ProcessorStateRangeTest, AProgramBeyondTheRangeLandsAtItsEnds)
{
    ProcessorHost host(&makeProgrammed);
    // Normalized 0 is the first program, the one whose values are stored at index 0 above. The
    // block that follows lets the change reach the plug-in's variables before they are read.
    ASSERT_EQ(host.processor->setParamNormalized(kPrograms, 0.0), kResultOk);
    host.process(16);
    auto& p = *static_cast<ProgrammedPlugIn*>(host.processor->plugIn());
    EXPECT_EQ(p.level, 10.0);
    EXPECT_EQ(p.steps, -3);
}

// ---- Smoothed controls across a restore and a new set-up ----------------------------------

TEST(ProcessorSmoothedStateTest, RestoredTargetsSurviveASetUp)
{
    // Each case interrupts the restore at another point: before activation, in the middle of the
    // glide, or in the middle of it with a new sample rate as well.
    struct Case
    {
        const char* name;
        bool restoreWhileProcessing;
        double newSampleRate; // 0: reactivate only
    };
    const Case cases[] = {
        {"restored while stopped, then activated", false, 0.0},
        {"restored while processing, reactivated mid-glide", true, 0.0},
        {"restored while processing, set up anew mid-glide", true, 44100.0},
    };
    ProcessorHost first;
    // Both values have an exact binary form, so storing them in single precision loses nothing and
    // the checks below can ask for equality.
    synthOf(first).setPlain(positionOf(QuorControlId::m_FM2), 7.5f);
    synthOf(first).setPlain(positionOf(QuorControlId::m_FM3), 12.25f);
    const Bytes saved = first.state();

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessorHost host;
        if (!c.restoreWhileProcessing)
            host.processor->setActive(false);
        ASSERT_EQ(host.setState(saved), kResultOk);
        EXPECT_EQ(host.state(), saved) << "at once";
        if (c.restoreWhileProcessing)
        {
            host.process(64); // the glide starts
            // The saved state must hold the value a control is gliding to. Storing the value it
            // has reached so far would make a project saved mid-glide come back different.
            EXPECT_EQ(host.state(), saved) << "while gliding";
            // A new sample rate is refused while the processor is active, so it has to be stopped
            // before the set-up below.
            host.processor->setActive(false);
        }
        if (c.newSampleRate > 0.0)
        {
            host.setup.sampleRate = c.newSampleRate;
            ASSERT_EQ(host.processor->setupProcessing(host.setup), kResultOk);
        }
        ASSERT_EQ(host.processor->setActive(true), kResultOk);
        EXPECT_EQ(host.state(), saved) << "after the set-up";

        host.render(48000); // ten time constants and more: the glide has ended
        // Equality, not nearness: a glide has to end on its target exactly, or the state compared
        // next would differ from the saved one.
        EXPECT_EQ(synthOf(host).m_FM2, 7.5);
        EXPECT_EQ(synthOf(host).m_FM3, 12.25);
        EXPECT_EQ(host.state(), saved);
    }
}

// ---- Tempo ---------------------------------------------------------------------------------

TEST(ProcessorTransportTest, OnlyAValidTempoReachesThePlugIn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        uint32 state;
        double tempo;
        double reaching; // after a block at 120
    };
    const Case cases[] = {
        {"valid", ProcessContext::kTempoValid, 97.0, 97.0},
        {"not marked valid", 0, 97.0, 120.0},
        {"not a number", ProcessContext::kTempoValid, nan, 120.0},
        {"infinite", ProcessContext::kTempoValid, inf, 120.0},
        {"zero", ProcessContext::kTempoValid, 0.0, 120.0},
        {"negative", ProcessContext::kTempoValid, -60.0, 120.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessorHost host;
        // A block at the default 120 first, so a tempo that is ignored has a known value to leave
        // in place.
        host.process(32);
        host.context.state = c.state;
        host.context.tempo = c.tempo;
        host.process(32);
        // 97 reaches the plug-in in the first case only. In the second the number is fine but its
        // flag is missing, and in the others the flag is set but the number is unusable; both must
        // keep 120.
        EXPECT_EQ(synthOf(host).m_hostInfo.tempoBpm, c.reaching);
    }
}

TEST(ProcessorTransportTest, ATempoOfNoNumberKeepsPitchModulationFinite)
{
    ProcessorHost host;
    CQuorSynth& synth = synthOf(host);
    synth.setPlain(positionOf(QuorControlId::m_PITmodsc), 1.0f); // LFO 1 to oscillator 1's pitch
    synth.setPlain(positionOf(QuorControlId::m_PITAmount1), 12.0f);
    synth.setPlain(positionOf(QuorControlId::m_dLFO1Amplitude), 0.9f);
    // The flag still says the tempo is valid, as the host's constructor set it, so only a check of
    // the number itself can stop it.
    host.context.tempo = std::numeric_limits<double>::quiet_NaN();
    host.events.noteOn(0, 57, 1.0f);
    for (int block = 0; block < 100; ++block)
    {
        host.process(128);
        ASSERT_TRUE(allFinite(host.left, 128)) << block;
    }
    // Silence would pass the finite check as well, so the note must also be heard.
    EXPECT_GT(korvane::test::rms(host.render(4800)), 0.01);
}

// ---- Events ----------------------------------------------------------------------------

// Records notes and the mod wheel with the frame they reached it at; renders in blocks or per
// frame.
class NoteLog final : public CPlugIn
{
public:
    explicit NoteLog(bool inBlocks)
    {
        m_isSynth = true;
        m_renderInBlocks = inBlocks;
        buildControls();
    }
    bool buildControls() override
    {
        finishControls();
        return true;
    }
    // The base class sees the message first. The list belongs to the sender; this only keeps the
    // pointer, which stays null until the message arrives.
    void onFrameworkMessage(int code, FrameworkMessage* msg) override
    {
        CPlugIn::onFrameworkMessage(code, msg);
        if (code == kMidiEventList && msg)
            events = msg->midiEvents;
    }
    bool renderBlock(float**, float**, uint32_t, uint32_t numFrames) override
    {
        // A plug-in that renders in blocks fires the events itself, frame by frame. The loop
        // counts in the member, so that the note handlers called from it can log the frame they
        // were reached at.
        for (frame = 0; frame < numFrames; ++frame)
            if (events)
                events->fireMidiEvents(frame);
        // Makes the next block count from 0 again.
        frame = 0;
        return true;
    }
    bool renderFrame(float*, float*, uint32_t, uint32_t) override
    {
        // Nothing is fired here: the notes arrive between frames, and the count is the number of
        // frames rendered so far. It is not reset for a new block, so logged frames are offsets
        // only in a host's first block, the one the tests compare.
        ++frame;
        return true;
    }
    bool onNoteOn(uint32_t, uint32_t note, uint32_t velocity) override
    {
        log.push_back("on " + std::to_string(note) + " " + std::to_string(velocity) + " @" +
                      std::to_string(frame));
        return true;
    }
    bool onNoteOff(uint32_t, uint32_t note, uint32_t, bool) override
    {
        log.push_back("off " + std::to_string(note) + " @" + std::to_string(frame));
        return true;
    }
    bool onModWheel(uint32_t, uint32_t value) override
    {
        // Carries no frame, which lets the wheel test run many blocks on one host and still
        // compare whole lines.
        log.push_back("wheel " + std::to_string(value));
        return true;
    }

    IMidiEventList* events = nullptr;
    uint32_t frame = 0;
    std::vector<std::string> log;
};

CPlugIn* makeBlockLog()
{
    return new NoteLog(true);
}
CPlugIn* makeFrameLog()
{
    return new NoteLog(false);
}

NoteLog& logOf(ProcessorHost& host)
{
    return *static_cast<NoteLog*>(host.processor->plugIn());
}

struct RenderMode
{
    const char* name;
    CPlugIn* (*make)();
};
// The event tests run through both modes with the same expected log, so the two ways of rendering
// must place events alike.
const RenderMode kRenderModes[] = {{"in blocks", &makeBlockLog}, {"per frame", &makeFrameLog}};

TEST(ProcessorEventTest, AnEventOutsideItsBlockHoldsNothingBack)
{
    struct Case
    {
        const char* name;
        int32 offset; // of a note-on sent before a note-off at 10, in a block of 64
        std::vector<std::string> expected;
    };
    // An offset is moved into the block: -1 becomes 0, and 64 or more becomes 63. The order of
    // sending is kept as well, so an event waits for the one sent before it: behind a note-on at
    // 40, the note-off at 10 comes at 40.
    const Case cases[] = {
        {"negative", -1, {"on 61 127 @0", "off 60 @10"}},
        {"on the block's length", 64, {"on 61 127 @63", "off 60 @63"}},
        {"far after the block", 1 << 30, {"on 61 127 @63", "off 60 @63"}},
        {"behind the next one", 40, {"on 61 127 @40", "off 60 @40"}},
    };
    for (const RenderMode& mode : kRenderModes)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(mode.name) + ", " + c.name);
            ProcessorHost host(mode.make);
            host.events.noteOn(c.offset, 61, 1.0f).noteOff(10, 60, 0.0f);
            host.process(64);
            EXPECT_EQ(logOf(host).log, c.expected);
        }
}

TEST(ProcessorEventTest, ANoteOffBehindAStrayEventDoesNotLeaveTheNoteSounding)
{
    ProcessorHost host;
    host.events.noteOn(0, 60, 1.0f);
    host.render(4800);
    // With a block of 64 the stray note-on is moved to 63. A release carried out at 10 would come
    // before it and leave that note with nothing to end it, so the release has to follow at 63.
    host.events.noteOn(500, 60, 1.0f).noteOff(10, 60, 0.0f); // a stray offset, then the release
    host.process(64);
    const std::vector<double> tail = host.render(std::size_t{48000} * 3); // past the 2 s release
    EXPECT_LT(korvane::test::rms(tail, tail.size() - 4800), 1e-4);
}

TEST(ProcessorEventTest, VelocitiesAndControllersSentAsStepsOf127ArriveAsThoseSteps)
{
    for (const RenderMode& mode : kRenderModes)
    {
        SCOPED_TRACE(mode.name);
        ProcessorHost host(mode.make);
        std::vector<std::string> expected;
        for (int n = 0; n <= 127; ++n)
        {
            // Each velocity has its own frame, so 128 notes fill the block. The single-precision
            // product with 127 can land just under n, where cutting off the fraction would give n
            // - 1; the value must be rounded. Velocity 0 is expected as a note-on, not turned into
            // a note-off.
            host.events.noteOn(n, 60, static_cast<float>(n / 127.0));
            expected.push_back("on 60 " + std::to_string(n) + " @" + std::to_string(n));
        }
        host.process(128);
        EXPECT_EQ(logOf(host).log, expected);

        for (int n = 0; n <= 127; ++n)
        {
            SCOPED_TRACE(n);
            logOf(host).log.clear();
            // One step for each block, with the log emptied before it. Step 0 must be reported
            // too, although no other wheel value came before it.
            host.changes.add(kModWheel, {{0, n / 127.0}});
            host.process(1);
            EXPECT_EQ(logOf(host).log, std::vector<std::string>{"wheel " + std::to_string(n)});
        }
    }
}

// ---- Processing set-up -------------------------------------------------------------------

TEST(ProcessorSetupTest, RefusesSampleRatesOutsideTheRangeAndKeepsTheSetUp)
{
    // 7999 and 768001 lie just beyond the accepted ends, which the second loop shows to be
    // included. Not a number compares false with everything, so a check written only as below or
    // above the limits would let it through.
    const double refused[] = {0.0,
                              -44100.0,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              7999.0,
                              768001.0,
                              1e7,
                              9.9e7};
    for (double rate : refused)
    {
        SCOPED_TRACE(rate);
        ProcessorHost host;
        // Stopped first, so that the refusal is due to the rate and not to the processor being
        // active.
        host.processor->setActive(false);
        // A copy, so host.setup keeps the 48 kHz set-up that is expected to stay in force.
        ProcessSetup setup = host.setup;
        setup.sampleRate = rate;
        EXPECT_EQ(host.processor->setupProcessing(setup), kResultFalse);
        ASSERT_EQ(host.processor->setActive(true), kResultOk);
        CQuorSynth& synth = synthOf(host);
        EXPECT_EQ(synth.m_sampleRate, 48000);
        // Two seconds at the kept rate are 2 * 48000 = 96000 samples; a refused rate that had
        // resized the delay would show here.
        EXPECT_EQ(CQuorSynthProbe(synth).delay().m_LeftDelay.m_nBufferSize, 96000) << "two seconds";
        host.events.noteOn(0, 69, 1.0f);
        const std::vector<double> out = host.render(9600);
        EXPECT_GT(korvane::test::rms(out), 0.01);
    }
    for (double rate : {8000.0, 768000.0})
    {
        SCOPED_TRACE(rate);
        ProcessorHost host;
        host.processor->setActive(false);
        ProcessSetup setup = host.setup;
        setup.sampleRate = rate;
        EXPECT_EQ(host.processor->setupProcessing(setup), kResultOk);
        EXPECT_EQ(synthOf(host).m_sampleRate, static_cast<int>(rate));
    }
}

TEST(ProcessorSetupTest, WhileActiveOnlyASetUpItCanAlreadyServeIsTaken)
{
    ProcessorHost host; // 48 kHz, blocks of up to 512
    // The buffer's address is the witness: a set-up that allocated the line again while the audio
    // thread might be reading it would be expected to move it.
    const double* delay = CQuorSynthProbe(synthOf(host)).delay().m_LeftDelay.m_pBuffer;
    struct Case
    {
        const char* name;
        double rate;
        int32 maxBlock;
        tresult expected;
    };
    // Each case changes one field at most. All run on the same host, so a refused set-up must
    // leave no trace for the next one, and the smaller block fits in what was prepared for 512.
    const Case cases[] = {
        {"another rate", 44100.0, 512, kResultFalse},
        {"longer blocks", 48000.0, 1024, kResultFalse},
        {"the same", 48000.0, 512, kResultOk},
        {"shorter blocks", 48000.0, 256, kResultOk},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessSetup setup = host.setup;
        setup.sampleRate = c.rate;
        setup.maxSamplesPerBlock = c.maxBlock;
        EXPECT_EQ(host.processor->setupProcessing(setup), c.expected);
        EXPECT_EQ(synthOf(host).m_sampleRate, 48000);
        EXPECT_EQ(CQuorSynthProbe(synthOf(host)).delay().m_LeftDelay.m_pBuffer, delay);
    }
}

TEST(ProcessorSetupTest, ActivatingTwiceLeavesWhatTheAudioThreadUsesAlone)
{
    // Two hosts play the same echoing note; one of them activates a second time mid-note.
    const auto play = [](bool activateTwice)
    {
        ProcessorHost host;
        CQuorSynth& synth = synthOf(host);
        // The delay is made audible, so that an echo already in the line is part of the output
        // compared at the end.
        synth.setPlain(positionOf(QuorControlId::m_wetlevel), 0.8f);
        synth.setPlain(positionOf(QuorControlId::m_delay_sm), 50.0f);
        host.events.noteOn(0, 60, 1.0f);
        std::vector<double> out = host.render(4800);
        const double* delay = CQuorSynthProbe(synth).delay().m_LeftDelay.m_pBuffer;
        if (activateTwice)
        {
            EXPECT_EQ(host.processor->setActive(true), kResultOk);
            // An unchanged address does not show that the contents were kept: a line cleared in
            // place would pass. Comparing the sound below covers that.
            EXPECT_EQ(CQuorSynthProbe(synth).delay().m_LeftDelay.m_pBuffer, delay);
        }
        host.events.noteOff(0, 60, 0.0f);
        const std::vector<double> rest = host.render(9600);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    };
    // All 14400 samples must be equal. Both runs use the same block sizes, so the second
    // activation is the only difference between them.
    EXPECT_EQ(play(true), play(false));
}

// ---- Exceptions at the boundary ----------------------------------------------------------

// Throws from the calls a host's calls reach, once armed.
class ThrowingPlugIn final : public CPlugIn
{
public:
    ThrowingPlugIn()
    {
        m_isSynth = true;
        m_renderInBlocks = true;
        buildControls();
    }
    bool buildControls() override
    {
        if (m_controls.count() > 0)
            return true;
        m_controls.append(boundControl(1, "Level", &level, 0.0f, 1.0f));
        finishControls();
        return true;
    }
    // The three overrides fail before doing any work, each at a point that a host's call can
    // reach.
    bool prepareToRender() override
    {
        fail();
        return CPlugIn::prepareToRender();
    }
    bool onControlChanged(int) override
    {
        fail();
        return true;
    }
    bool renderBlock(float**, float**, uint32_t, uint32_t) override
    {
        fail();
        return true;
    }

    // Starts as kNone, so the constructor's own calls and the host's first set-up go through; a
    // test arms it afterwards.
    enum Failure
    {
        kNone,
        kAllocation,
        kOther
    } failure = kNone;
    float level = 0.5f;

private:
    void fail() const
    {
        // bad_alloc also derives from std::exception, so code that catches both has to handle it
        // first; otherwise running out of memory would be reported as kInternalError.
        if (failure == kAllocation)
            throw std::bad_alloc();
        if (failure == kOther)
            throw std::runtime_error("plug-in failure");
    }
};

CPlugIn* makeThrowing()
{
    return new ThrowingPlugIn;
}

TEST(ProcessorBoundaryTest, NoExceptionReachesTheHost)
{
    struct Call
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        tresult (*run)(ProcessorHost&);
    };
    const Call calls[] = {
        {"setupProcessing",
         [](ProcessorHost& h)
         {
             // Stopped first, since an active processor accepts an unchanged set-up, which need
             // not reach the plug-in.
             h.processor->setActive(false);
             return h.processor->setupProcessing(h.setup);
         }},
        {"setActive",
         [](ProcessorHost& h)
         {
             h.processor->setActive(false);
             return h.processor->setActive(true);
         }},
        {"setState",
         [](ProcessorHost& h)
         {
             h.processor->setActive(false); // the values apply at once
             // 14 bytes: 8 to open the stream, 4 for the single float control and 2 for the
             // bypass. Level 0 differs from the initial 0.5, so the restore really changes the
             // control.
             return h.setState({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // level 0
         }},
        {"process", [](ProcessorHost& h) { return h.process(64); }},
    };
    struct Failure
    {
        ThrowingPlugIn::Failure kind;
        tresult reported;
    };
    for (const Failure& f : {Failure{ThrowingPlugIn::kAllocation, kOutOfMemory},
                             Failure{ThrowingPlugIn::kOther, kInternalError}})
        for (const Call& call : calls)
        {
            SCOPED_TRACE(std::string(call.name) +
                         (f.kind == ThrowingPlugIn::kAllocation ? ", allocation" : ", other"));
            ProcessorHost host(&makeThrowing);
            auto& p = *static_cast<ThrowingPlugIn*>(host.processor->plugIn());
            // Armed only now, as the constructor of ProcessorHost expects its own calls to
            // succeed.
            p.failure = f.kind;
            tresult result = kResultOk;
            // Should an exception get out, result keeps kResultOk and the next check fails too.
            EXPECT_NO_THROW(result = call.run(host));
            EXPECT_EQ(result, f.reported);
            // Disarmed before the restart, which has to show that one failed call does not leave
            // the processor unusable. The host's destructor then also finds a plug-in that no
            // longer throws.
            p.failure = ThrowingPlugIn::kNone;
            host.processor->setActive(false);
            EXPECT_EQ(host.processor->setActive(true), kResultOk) << "usable again";
            EXPECT_EQ(host.process(64), kResultOk);
        }
}

} // namespace
