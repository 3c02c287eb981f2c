// A VST 2.4 host of our own loads the built module from the bundle, as a Linux VST 2 host loads
// ~/.vst/Korvane.so, and checks what such a host sees: the entry, the effect record, the
// parameters and their texts, the sound of a note, automation, chunks, programs, and that bad
// calls never crash the plug-in. None of the plug-in's code is linked.

#include "vst2/host/TestHost.h"

#include "support/Measure.h"
#include "support/PeriodMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace korvane::test::vst2host;
namespace measure = korvane::test;

// The tests use this as an index as well as a count: the joystick axes sit at 123 and 124, bypass
// at 125, and the record must report 123 + 3 = 126 parameters. A control added to or removed from
// the synth shifts all of these.
constexpr int32_t kSynthControlCount = 123;
// The synth's controls, then the joystick axes and bypass: the frame's other parameters are
// hidden from hosts (gestures) or stand for programs.
constexpr int32_t kParameterCount = kSynthControlCount + 3;
// Hosts store this id in saved projects to find the plug-in again, so a changed value would orphan
// existing sessions.
constexpr int32_t kUniqueId = fourCharacters('K', 'r', 'v', 'n');
constexpr double kRate = Instance::kSampleRate;
constexpr int32_t kBlock = Instance::kBlockSize;

// True for an empty vector and for pure silence, so a test that needs sound must check the level
// as well.
bool allFinite(const std::vector<double>& x)
{
    return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

// Element i is the value of parameter i, which lets two instances, or one instance at two moments,
// be compared index by index.
std::vector<float> allParameters(Instance& instance)
{
    std::vector<float> values;
    for (int32_t i = 0; i < instance.plug->numParams; ++i)
        values.push_back(instance.parameter(i));
    return values;
}

// Blocks in a number of seconds.
int blocksFor(double seconds)
{
    // Rounds up so that at least the asked time is rendered: 0.5 s is 24000 frames, or 187.5
    // blocks, and gives 188. It holds only at kRate with blocks of kBlock; tests with another rate
    // or block size work out their own count.
    return static_cast<int>(std::ceil(seconds * kRate / kBlock));
}

// ---------------------------------------------------------------------------------------------
// The entry

TEST(Vst2EntryTest, HostThatAnswersZeroToTheVersionRequestGetsNoPlugIn)
{
    TestHost host;
    host.versionAnswer = 0;
    EXPECT_EQ(host.create(), nullptr);
    ASSERT_FALSE(host.calls.empty());
    // The recorded call shows that the plug-in reached the host callback and declined because of
    // the answer, rather than failing before it asked.
    EXPECT_EQ(host.calls.front().opcode, hostop::version);
}

TEST(Vst2EntryTest, AsksForTheHostVersionFirst)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    // Stops the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.front().opcode, hostop::version);
}

TEST(Vst2EntryTest, NullHostCallbackGetsNoPlugIn)
{
    const EntryFunction main = TestHost::entry();
    // Calling through a null function pointer would crash the whole test program, so a missing
    // entry has to end this test first. The entry is called directly because the test needs a null
    // callback in place of the host's own.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main(nullptr), nullptr);
}

TEST(Vst2EntryTest, EveryCallMakesAnIndependentInstance)
{
    TestHost host;
    // Both instances report to the same host, so host.calls mixes the calls of the two. They come
    // from one module, which is why the index looked up on the first is also used on the second.
    Instance first(host), second(host);
    ASSERT_TRUE(first.valid() && second.valid());
    EXPECT_NE(first.plug, second.plug);
    const int32_t volume = first.parameterIndex("Volume");
    // Both values are written before either is read. If the instances shared their state, the
    // first would read back 0.9 instead of 0.1.
    first.setParameter(volume, 0.1f);
    second.setParameter(volume, 0.9f);
    EXPECT_NEAR(first.parameter(volume), 0.1f, 1e-6f);
    EXPECT_NEAR(second.parameter(volume), 0.9f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// The record and the plug-in's description

TEST(Vst2RecordTest, DescribesAStereoSynthWithChunksAndAnEditor)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    const Plug& plug = *instance.plug;
    EXPECT_EQ(plug.magic, kMagic);
    EXPECT_EQ(plug.uniqueID, kUniqueId);
    EXPECT_EQ(plug.numInputs, 0);
    EXPECT_EQ(plug.numOutputs, 2);
    EXPECT_EQ(plug.numParams, kParameterCount);
    EXPECT_EQ(plug.numPrograms, 1);
    EXPECT_EQ(plug.initialDelay, 0);
    EXPECT_EQ(plug.version, 1000);
    // Each flag is tested as a single bit, so further bits may be set without failing the test.
    EXPECT_TRUE(plug.flags & flag::isSynth);
    EXPECT_TRUE(plug.flags & flag::canReplacing);
    EXPECT_TRUE(plug.flags & flag::programChunks);
    EXPECT_TRUE(plug.flags & flag::hasEditor);
    // Goes together with setProcessPrecision refusing 64-bit processing. The record still carries
    // a processDoubleReplacing pointer, which the missing buffers test calls.
    EXPECT_FALSE(plug.flags & flag::canDoubleReplacing);
    EXPECT_NE(plug.dispatcher, nullptr);
    EXPECT_NE(plug.processReplacing, nullptr);
    EXPECT_NE(plug.process, nullptr);
    EXPECT_NE(plug.setParameter, nullptr);
    EXPECT_NE(plug.getParameter, nullptr);
}

TEST(Vst2RecordTest, NamesVendorVersionCategoryAndCapabilities)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    EXPECT_EQ(instance.text(op::getEffectName, 0, kEffectNameLimit), "Korvane");
    EXPECT_EQ(instance.text(op::getVendorString, 0, kVendorLimit), "TALVERIN");
    EXPECT_EQ(instance.text(op::getProductString, 0, kProductLimit), "Korvane");
    EXPECT_EQ(instance.dispatch(op::getVendorVersion), 1000);
    EXPECT_EQ(instance.dispatch(op::getVstVersion), 2400);
    EXPECT_EQ(instance.dispatch(op::getPlugCategory), 2); // synth
    EXPECT_EQ(instance.dispatch(op::getNumMidiInputChannels), 16);
    EXPECT_EQ(instance.dispatch(op::getNumMidiOutputChannels), 0);
    // The synth declares no tail: "no tail" in VST 2 terms.
    EXPECT_EQ(instance.dispatch(op::getTailSize), 1);

    // The question travels as text through the untyped ptr argument, hence the const_cast. The
    // answers are 1 for yes, -1 for no and 0 for a question the plug-in does not know.
    const auto canDo = [&](const char* what)
    { return instance.dispatch(op::canDo, 0, 0, const_cast<char*>(what)); };
    EXPECT_EQ(canDo("receiveVstEvents"), 1);
    EXPECT_EQ(canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(canDo("receiveVstTimeInfo"), 1);
    EXPECT_EQ(canDo("sendVstEvents"), -1);
    EXPECT_EQ(canDo("sendVstMidiEvent"), -1);
    EXPECT_EQ(canDo("somethingNobodyAsks"), 0);

    PinProperties pin;
    // Filling the record with a non-zero byte means that a terminator found in the labels must
    // have been written by the plug-in. A zeroed record would pass even if nothing had been filled
    // in.
    std::memset(&pin, 0x5A, sizeof(pin));
    ASSERT_EQ(instance.dispatch(op::getOutputProperties, 0, 0, &pin), 1);
    EXPECT_NE(std::memchr(pin.label, 0, sizeof(pin.label)), nullptr);
    EXPECT_NE(std::memchr(pin.shortLabel, 0, sizeof(pin.shortLabel)), nullptr);
    EXPECT_TRUE(pin.flags & 1) << "active";
    EXPECT_TRUE(pin.flags & 2) << "first of a stereo pair";
    // With two outputs the pins are 0 and 1, so 2 is the first index out of range. There are no
    // inputs, so input pin 0 is already refused.
    EXPECT_EQ(instance.dispatch(op::getOutputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(instance.dispatch(op::getInputProperties, 0, 0, &pin), 0);

    EXPECT_EQ(instance.dispatch(op::setProcessPrecision, 0, 0), 1);
    EXPECT_EQ(instance.dispatch(op::setProcessPrecision, 0, 1), 0) << "no 64-bit processing";
}

// ---------------------------------------------------------------------------------------------
// Parameters

TEST(Vst2ParameterTest, PublishesTheVst3ParametersHostsSeeInTheirOrder)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    // The indexes are written out rather than looked up by title because VST 2 hosts address
    // automation by index. A parameter that moved would make old projects drive the wrong control,
    // and this table is meant to fail then.
    const struct
    {
        int32_t index;
        const char* title;
    } expected[] = {
        {0, "Osc Waveform"},
        {1, "Osc Waveform2"},
        {25, "Filter Fc"},
        {42, "Volume"},
        {117, "loadPR"},
        {kSynthControlCount, "VectorJoystick X"},
        {kSynthControlCount + 1, "VectorJoystick Y"},
        {kSynthControlCount + 2, "Bypass"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(instance.parameterTitle(e.index), e.title) << "parameter " << e.index;
    // The VST 2 name is the title cut to the format's eight characters.
    EXPECT_EQ(instance.text(op::getParamName, 0, kParamTextLimit), "Osc Wave");
    EXPECT_EQ(instance.text(op::getParamName, 42, kParamTextLimit), "Volume");
    for (int32_t i = 0; i < instance.plug->numParams; ++i)
    {
        EXPECT_EQ(instance.dispatch(op::canBeAutomated, i), 1) << "parameter " << i;
        const float v = instance.parameter(i);
        // A NaN fails this too, since both comparisons are false for it.
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << "parameter " << i << " = " << v;
    }
}

TEST(Vst2ParameterTest, TextsStayWithinTheShortLimitsAndAreTerminated)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    for (int32_t i = 0; i < instance.plug->numParams; ++i)
    {
        // Instance::text fails the test on any byte written beyond limit + 1.
        const std::string name = instance.text(op::getParamName, i, kParamTextLimit);
        const std::string label = instance.text(op::getParamLabel, i, kParamTextLimit);
        const std::string display = instance.text(op::getParamDisplay, i, kParamTextLimit);
        // Name and display must hold some text, but the label may be empty, as for a parameter
        // without a unit.
        EXPECT_FALSE(name.empty()) << "parameter " << i;
        EXPECT_LE(name.size(), kParamTextLimit);
        EXPECT_LE(label.size(), kParamTextLimit);
        EXPECT_LE(display.size(), kParamTextLimit);
        EXPECT_FALSE(display.empty()) << "parameter " << i;
    }
    EXPECT_EQ(instance.text(op::getProgramName, 0, kProgramNameLimit), "Factory Preset");
    EXPECT_EQ(instance.text(op::getProgramNameIndexed, 0, kProgramNameLimit), "Factory Preset");
}

TEST(Vst2ParameterTest, SetParameterShowsInValueAndDisplay)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    const int32_t waveform = instance.parameterIndex("Osc Waveform");
    // The value must read back as sent and also appear as the matching choice, so this checks that
    // the number and the display text come from the same state.
    instance.setParameter(waveform, 5.0f / 9.0f);
    EXPECT_NEAR(instance.parameter(waveform), 5.0f / 9.0f, 1e-6f);
    EXPECT_EQ(instance.text(op::getParamDisplay, waveform, kParamTextLimit), "SINE");

    const int32_t volume = instance.parameterIndex("Volume");
    instance.setParameter(volume, 0.5f);
    EXPECT_EQ(instance.text(op::getParamDisplay, volume, kParamTextLimit), "0.50");
    // Values beyond the range are limited; NaN changes nothing.
    instance.setParameter(volume, 7.0f);
    EXPECT_EQ(instance.parameter(volume), 1.0f);
    // Volume is exactly 1 from the step before, so the check below fails if the NaN is stored,
    // because NaN equals nothing, and also if it is turned into some other number such as 0.
    instance.setParameter(volume, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(instance.parameter(volume), 1.0f);

    // A text typed by the user, read back by the plug-in.
    char typed[] = "0.25";
    // The text goes through a non-const pointer, so it is a local array and not a literal. The
    // 0.25 read back must come from the text, because the volume stood at 1 until now.
    EXPECT_EQ(instance.dispatch(op::string2Parameter, volume, 0, typed), 1);
    EXPECT_NEAR(instance.parameter(volume), 0.25f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Sound

TEST(Vst2RenderTest, HeldA4SoundsAt440HzAtTheHostsRate)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        TestHost host;
        // The transport reports the same rate that start() announces. It is set before the
        // instance exists, so the plug-in cannot see two different rates.
        host.transport.sampleRate = rate;
        Instance instance(host);
        ASSERT_TRUE(instance.valid());
        selectPureSinePatch(instance);
        instance.start(rate);

        const auto before = instance.render(8);
        // Exactly zero, not merely quiet: an idle synth may add no noise or offset of its own.
        EXPECT_EQ(measure::peak(before), 0.0) << "sound before any note";

        std::vector<double> right;
        // About one second, with the division cut down to whole blocks: at 44100 Hz, 344 blocks or
        // 44032 frames. Measuring starts 0.3 s in, at frame 13230, so the start of the note does
        // not disturb the level or the pitch.
        const int blocks = static_cast<int>(rate / kBlock);
        const auto note = instance.render(blocks, {{0, {noteOn(0, 69, 100)}}}, &right);
        ASSERT_TRUE(allFinite(note));
        const std::size_t from = static_cast<std::size_t>(0.3 * rate);
        EXPECT_GT(measure::rms(note, from), 0.01);
        EXPECT_LT(measure::peak(note, from), 1.0);
        // Note 69 is A4, 440 Hz in standard tuning. The pitch is measured in two ways, with a wide
        // tolerance for the zero crossings and a narrow one for the period.
        EXPECT_NEAR(measure::zeroCrossingHz(note, rate, from), 440.0, 2.0);
        EXPECT_NEAR(measure::periodicityHz(note, rate, 100.0, 2000.0, from), 440.0, 0.5);
        EXPECT_GT(measure::rms(right, from), 0.01) << "the right channel sounds too";
    }
}

TEST(Vst2RenderTest, OutputDoesNotDependOnTheHostsBlockSize)
{
    std::vector<double> reference;
    // The first size supplies the reference for the others. 32 divides 128, while 1000 is not a
    // multiple of it, so events and block borders fall in quite different places.
    for (const int32_t block : {128, 32, 1000})
    {
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        TestHost host;
        Instance instance(host);
        ASSERT_TRUE(instance.valid());
        selectPureSinePatch(instance);
        instance.start(kRate, block);
        // The note at frame 300 and a bend at frame 9000, whatever block they fall in.
        const int blocks = 24000 / block + 1;
        std::map<int, std::vector<MidiMessageEvent>> events;
        // Quotient and remainder turn an absolute frame into a block and an offset. Frame 300 is
        // block 2 offset 44 at 128, block 9 offset 12 at 32, and block 0 offset 300 at 1000. Frame
        // 9000 is block 70 offset 40, block 281 offset 8, and block 9 offset 0.
        events[300 / block].push_back(noteOn(300 % block, 69, 100));
        events[9000 / block].push_back(pitchBend(9000 % block, 12000));
        auto output = instance.render(blocks, events);
        // The sizes render different totals, 24064 frames with 128 and 25000 with 1000, so the
        // outputs are cut to a common length. The extra block in the count ensures that there are
        // never fewer than 24000.
        output.resize(24000);
        // An empty reference marks the first pass. The level is checked there, since otherwise
        // silence compared with silence would pass for all sizes.
        if (reference.empty())
        {
            reference = output;
            EXPECT_GT(measure::rms(reference), 0.01);
            continue;
        }
        // The samples must be equal bit for bit, without a tolerance. ASSERT ends the test at the
        // first frame that differs instead of reporting thousands.
        for (std::size_t s = 0; s < reference.size(); ++s)
            ASSERT_EQ(output[s], reference[s]) << "frame " << s;
    }
}

TEST(Vst2RenderTest, NoteStartsAtItsDeltaFrame)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    selectPureSinePatch(instance);
    instance.start();
    constexpr int32_t kDelta = 37;
    const auto note = instance.render(20, {{2, {noteOn(kDelta, 69, 127)}}});
    // Block 2 begins at frame 256, so the note is due at 256 + 37 = 293. The frames before it must
    // be exactly zero; after it some sound is enough, as the attack may begin softly.
    const std::size_t onset = 2 * static_cast<std::size_t>(kBlock) + kDelta;
    for (std::size_t s = 0; s < onset; ++s)
        ASSERT_EQ(note[s], 0.0) << "sound at frame " << s << ", before the note";
    EXPECT_GT(measure::peak(note, onset), 0.0);
}

TEST(Vst2RenderTest, PitchBendTakesEffectAtItsFrame)
{
    TestHost host;
    // Both play the same patch and the same note; only one receives the bend. The other shows what
    // the sound would have been without it.
    Instance plain(host), bent(host);
    ASSERT_TRUE(plain.valid() && bent.valid());
    for (Instance* instance : {&plain, &bent})
    {
        selectPureSinePatch(*instance);
        instance->start();
    }
    const int blocks = blocksFor(1.2);
    const int bendBlock = blocksFor(0.4);
    constexpr int32_t kDelta = 64;
    const auto reference = plain.render(blocks, {{0, {noteOn(0, 69, 100)}}});
    const auto output =
        bent.render(blocks, {{0, {noteOn(0, 69, 100)}}, {bendBlock, {pitchBend(kDelta, 16383)}}});

    // Everything before the bend's frame is the same sound, sample for sample.
    const std::size_t bendFrame = static_cast<std::size_t>(bendBlock) * kBlock + kDelta;
    for (std::size_t s = 0; s < bendFrame; ++s)
        ASSERT_EQ(output[s], reference[s]) << "frame " << s << ", before the bend";
    bool differs = false;
    // A window is searched instead of one frame, because the pitch has barely moved at first and
    // single samples of the two sounds may coincide.
    for (std::size_t s = bendFrame; s < bendFrame + 64 && !differs; ++s)
        differs = output[s] != reference[s];
    EXPECT_TRUE(differs) << "the bend shows within 64 frames of its own";

    // The full bend is one semitone up on this synth.
    const std::size_t from = bendFrame + static_cast<std::size_t>(0.3 * kRate);
    EXPECT_NEAR(measure::periodicityHz(output, kRate, 100.0, 2000.0, from),
                440.0 * std::pow(2.0, 1.0 / 12.0), 1.0);
}

TEST(Vst2RenderTest, AutomatedVolumeLowersTheLevel)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    selectPureSinePatch(instance);
    const int32_t volume = instance.parameterIndex("Volume");
    // Set after the patch is chosen, so that a volume the patch may bring along does not count.
    instance.setParameter(volume, 1.0f);
    instance.start();
    const auto loud = instance.render(blocksFor(0.6), {{0, {noteOn(0, 69, 100)}}});
    // The host automates the control between blocks while the note holds.
    instance.setParameter(volume, 0.25f);
    // No events are passed: the note from the previous call is still held, and this output
    // continues where the loud one ended.
    const auto soft = instance.render(blocksFor(0.6));
    // The first 0.2 s after the change are left out, so a gradual move to the new volume does not
    // raise the soft level. The bound of half is loose on purpose, as the test does not assume how
    // the control maps to gain.
    const std::size_t settle = static_cast<std::size_t>(0.2 * kRate);
    const double loudRms = measure::rms(loud, static_cast<std::size_t>(0.3 * kRate));
    const double softRms = measure::rms(soft, settle);
    EXPECT_GT(loudRms, 0.01);
    EXPECT_LT(softRms, 0.5 * loudRms);
    EXPECT_GT(softRms, 0.0);
}

TEST(Vst2RenderTest, AsksTheHostForItsTempoEveryBlock)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    instance.start();
    // Drops what was recorded while opening and starting, so that the count below covers only the
    // four rendered blocks.
    host.calls.clear();
    instance.render(4);
    const auto asked = host.callsOf(hostop::getTime);
    ASSERT_EQ(asked.size(), 4u);
    // In VST 2 the value argument of the time request is a mask of the fields wanted. This bit
    // asks for the tempo, and other bits may be set beside it.
    constexpr intptr_t kTempoValid = 1 << 10;
    EXPECT_TRUE(asked.front().value & kTempoValid);
    // Without a transport the plug-in plays on.
    host.transportAvailable = false;
    const auto note = instance.render(20, {{0, {noteOn(0, 60, 100)}}});
    EXPECT_TRUE(allFinite(note));
    EXPECT_GT(measure::peak(note), 0.0);
}

TEST(Vst2RenderTest, NoteOffEndsTheNote)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    selectPureSinePatch(instance);
    // No echoes and a short release, so the note's end is silence.
    instance.setParameter(instance.parameterIndex("wetlevel"), 0.0f);
    instance.setParameter(instance.parameterIndex("Release"), 0.001f);
    instance.start();
    const auto held = instance.render(blocksFor(0.5), {{0, {noteOn(0, 69, 100)}}});
    // The note-off is the first event of a separate render, so released[0] is the frame at which
    // the key goes up. Only the second half second is checked, and against 1e-3 instead of zero,
    // which leaves room for a fading tail.
    const auto released = instance.render(blocksFor(1.0), {{0, {noteOff(0, 69)}}});
    EXPECT_GT(measure::rms(held, static_cast<std::size_t>(0.3 * kRate)), 0.01);
    EXPECT_LT(measure::peak(released, static_cast<std::size_t>(0.5 * kRate)), 1e-3);
}

// ---------------------------------------------------------------------------------------------
// Chunks and programs

TEST(Vst2StateTest, ChunkRoundTripsIntoASecondInstanceWithTheSameOutput)
{
    TestHost host;
    Instance first(host);
    ASSERT_TRUE(first.valid());
    selectPureSinePatch(first);
    // Several controls are moved away from where they start, so that a restore that does nothing
    // cannot look like a good one.
    first.setParameter(first.parameterIndex("Filter Fc"), 0.25f);
    first.setParameter(first.parameterIndex("Volume"), 0.5f);
    first.setParameter(first.parameterIndex("Attack"), 0.01f);
    first.setParameter(first.parameterIndex("VectorJoystick X"), 0.2f);
    first.start();
    first.render(2);
    const auto bank = first.chunk();
    ASSERT_FALSE(bank.empty());
    EXPECT_EQ(first.chunk(true), bank) << "program and bank chunks are the same state";

    Instance second(host);
    ASSERT_TRUE(second.valid());
    EXPECT_NE(second.chunk(), bank) << "the defaults hide the restore";
    EXPECT_EQ(second.setChunk(bank), 1);
    EXPECT_EQ(second.chunk(), bank) << "the state bytes pass unchanged";
    const auto expected = allParameters(first);
    const auto restored = allParameters(second);
    ASSERT_EQ(restored.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(restored[i], expected[i], 1e-6f) << "parameter " << i;

    second.start();
    // The first instance also rendered two silent blocks before its note. Matching that here means
    // the two have played the same number of frames when the note arrives, so anything that runs
    // with time is at the same point.
    second.render(2);
    const auto a = first.render(blocksFor(0.8), {{0, {noteOn(5, 69, 100)}}});
    const auto b = second.render(blocksFor(0.8), {{0, {noteOn(5, 69, 100)}}});
    ASSERT_EQ(a.size(), b.size());
    EXPECT_GT(measure::rms(a), 0.001);
    // The state stream carries double controls rounded to float, so
    // the restored sound may differ from the original by that rounding and no more.
    double worst = 0.0;
    for (std::size_t s = 0; s < a.size(); ++s)
        worst = std::max(worst, std::fabs(a[s] - b[s]));
    EXPECT_LT(worst, 1e-6);

    // Two instances restored from the same chunk play the same, sample for sample.
    Instance third(host);
    ASSERT_TRUE(third.valid());
    // The third takes its state from the second, not from the first. Both have then been through
    // the rounding of the stream, which is why they can be compared exactly while the first and
    // second need a tolerance.
    EXPECT_EQ(third.setChunk(second.chunk()), 1);
    third.start();
    third.render(2);
    const auto c = third.render(blocksFor(0.8), {{0, {noteOn(5, 69, 100)}}});
    ASSERT_EQ(c.size(), b.size());
    for (std::size_t s = 0; s < b.size(); ++s)
        ASSERT_EQ(c[s], b[s]) << "frame " << s;
}

TEST(Vst2StateTest, ProgramChunkRestoresTheSameInstance)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    const int32_t fc = instance.parameterIndex("Filter Fc");
    instance.setParameter(fc, 0.3f);
    const auto saved = instance.chunk(true);
    // Moves the control after the chunk was taken, so the 0.3 read back below can only come from
    // the restore.
    instance.setParameter(fc, 0.8f);
    // Forgets the calls caused by the edits, so that an updateDisplay counted below belongs to the
    // restore.
    host.calls.clear();
    EXPECT_EQ(instance.setChunk(saved, true), 1);
    EXPECT_NEAR(instance.parameter(fc), 0.3f, 1e-6f);
    EXPECT_GT(host.count(hostop::updateDisplay), 0u) << "the host is told to read the values again";
}

TEST(Vst2ProgramTest, SelectingTheProgramRestoresItsValues)
{
    TestHost host;
    Instance fresh(host), edited(host);
    ASSERT_TRUE(fresh.valid() && edited.valid());
    EXPECT_EQ(fresh.dispatch(op::getProgram), 0);
    // The reference instance selects the program too, so the comparison is between two instances
    // after the same selection and does not assume that a new instance already holds these values.
    fresh.dispatch(op::setProgram, 0, 0);
    const auto factory = allParameters(fresh);

    const int32_t fc = edited.parameterIndex("Filter Fc");
    const int32_t volume = edited.parameterIndex("Volume");
    edited.setParameter(fc, 0.9f);
    edited.setParameter(volume, 0.1f);
    // Makes sure the edit took effect; without a difference here the comparison after the
    // selection would prove nothing.
    ASSERT_NE(edited.parameter(fc), factory[static_cast<std::size_t>(fc)]);
    host.calls.clear();
    edited.dispatch(op::setProgram, 0, 0);
    EXPECT_EQ(edited.dispatch(op::getProgram), 0);
    const auto selected = allParameters(edited);
    for (std::size_t i = 0; i < factory.size(); ++i)
        EXPECT_NEAR(selected[i], factory[i], 1e-6f) << "parameter " << i;
    // Never from inside the host's call, nor at its next text read; by the time it saves.
    EXPECT_EQ(host.count(hostop::updateDisplay), 0u);
    edited.text(op::getParamDisplay, fc, kParamTextLimit);
    EXPECT_EQ(host.count(hostop::updateDisplay), 0u);
    (void)edited.chunk();
    // The chunk above was requested for its side effect alone: saving makes the plug-in deliver
    // the notice it held back, so the host has been told by the time it stores the state.
    EXPECT_GT(host.count(hostop::updateDisplay), 0u);

    // A program the plug-in does not have changes nothing.
    edited.setParameter(fc, 0.9f);
    // The last value does not fit in 32 bits, and cutting it down would give 0, the valid program.
    // It catches a range check made after the value was narrowed.
    for (intptr_t program : {intptr_t{1}, intptr_t{-1}, intptr_t{1} << 40})
    {
        edited.dispatch(op::setProgram, 0, program);
        EXPECT_NEAR(edited.parameter(fc), 0.9f, 1e-6f);
        EXPECT_EQ(edited.dispatch(op::getProgram), 0);
    }
    // The buffer is filled beforehand so that a refused call can be seen to leave it alone as well
    // as to answer 0.
    char name[kProgramNameLimit + 1] = "unchanged";
    EXPECT_EQ(edited.dispatch(op::getProgramNameIndexed, 1, 0, name), 0);
    EXPECT_STREQ(name, "unchanged");
    // Renaming is not offered: the name stays.
    char newName[] = "Mine";
    edited.dispatch(op::setProgramName, 0, 0, newName);
    EXPECT_EQ(edited.text(op::getProgramName, 0, kProgramNameLimit), "Factory Preset");
}

// ---------------------------------------------------------------------------------------------
// Bad calls

TEST(Vst2RobustnessTest, UnknownOpcodesAnswerZero)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    std::vector<unsigned char> scratch(4096, 0);
    // Negative numbers and the limits of int32_t are included to catch an opcode used as a table
    // index without a range check.
    std::vector<int32_t> unknown = {-1,
                                    -100,
                                    9,
                                    16,
                                    22,
                                    28,
                                    30,
                                    36,
                                    80,
                                    81,
                                    100,
                                    1000,
                                    std::numeric_limits<int32_t>::max(),
                                    std::numeric_limits<int32_t>::min()};
    for (int32_t opcode : unknown)
    {
        EXPECT_EQ(instance.dispatch(opcode, 0, 0, nullptr), 0) << "opcode " << opcode;
        // The second call passes a real buffer and non-zero arguments, because a null pointer
        // alone could be the reason for the zero answer.
        EXPECT_EQ(instance.dispatch(opcode, 3, 7, scratch.data(), 1.0f), 0) << "opcode " << opcode;
    }
    instance.start();
    EXPECT_TRUE(allFinite(instance.render(4, {{0, {noteOn(0, 60, 100)}}})));
}

TEST(Vst2RobustnessTest, NullPointersAreRefused)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    // These opcodes read or write through ptr, so each needs its own null check before touching
    // it. For the calls further down whose answer is not tested, it is enough that they return.
    for (int32_t opcode :
         {op::getProgramName, op::getParamLabel, op::getParamDisplay, op::getParamName,
          op::getChunk, op::getProgramNameIndexed, op::getInputProperties, op::getOutputProperties,
          op::getEffectName, op::getVendorString, op::getProductString, op::canDo,
          op::getParameterProperties, op::string2Parameter})
        EXPECT_EQ(instance.dispatch(opcode, 0, 0, nullptr), 0) << "opcode " << opcode;
    EXPECT_EQ(instance.dispatch(op::setChunk, 0, 100, nullptr), 0);
    EXPECT_EQ(instance.dispatch(op::setSpeakerArrangement, 0, 0, nullptr), 0);
    instance.dispatch(op::setProgramName, 0, 0, nullptr);
    instance.dispatch(op::processEvents, 0, 0, nullptr);
    instance.dispatch(op::editGetRect, 0, 0, nullptr);
    instance.dispatch(op::editOpen, 0, 0, nullptr);
    instance.dispatch(op::canDo, 0, 0, nullptr);
    instance.start();
    EXPECT_TRUE(allFinite(instance.render(2)));
}

TEST(Vst2RobustnessTest, IndexesOutOfRangeAreRefused)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    // A snapshot of the whole state. Comparing it at the end catches an out-of-range write that
    // landed in another parameter, which reading back the bad index would not show.
    const auto before = instance.chunk();
    const int32_t count = instance.plug->numParams;
    // count is the first index past the end and -1 the last before the start, where an off-by-one
    // check would fail. The extremes catch arithmetic that overflows.
    for (int32_t index : {-1, count, count + 1000, std::numeric_limits<int32_t>::max(),
                          std::numeric_limits<int32_t>::min()})
    {
        char text[kVendorLimit + 1] = "unchanged";
        for (int32_t opcode : {op::getParamName, op::getParamLabel, op::getParamDisplay})
        {
            EXPECT_EQ(instance.dispatch(opcode, index, 0, text), 0) << "opcode " << opcode;
            EXPECT_STREQ(text, "unchanged");
        }
        ParameterProperties properties{};
        EXPECT_EQ(instance.dispatch(op::getParameterProperties, index, 0, &properties), 0);
        EXPECT_EQ(instance.dispatch(op::canBeAutomated, index), 0);
        char typed[] = "0.5";
        EXPECT_EQ(instance.dispatch(op::string2Parameter, index, 0, typed), 0);
        // getParameter has no way to report an error, so an index out of range reads as 0.
        // setParameter returns nothing at all, and its effect is checked through the chunk after
        // the loop.
        EXPECT_EQ(instance.parameter(index), 0.0f);
        instance.setParameter(index, 0.5f);
        EXPECT_EQ(instance.dispatch(op::getProgramNameIndexed, index, 0, text), 0);
    }
    EXPECT_EQ(instance.chunk(), before) << "nothing changed";
}

TEST(Vst2RobustnessTest, ProcessBeforeResumeAndAfterSuspendIsSilence)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    // No effMainsChanged yet: silence, whatever the host sends.
    auto quiet = instance.render(4, {{0, {noteOn(0, 69, 127)}}});
    EXPECT_EQ(measure::peak(quiet), 0.0);

    instance.start();
    auto sound = instance.render(20, {{0, {noteOn(0, 69, 127)}}});
    EXPECT_GT(measure::peak(sound), 0.0);
    instance.stop();
    // The note was never released, so this silence must come from the suspend itself.
    quiet = instance.render(4);
    EXPECT_EQ(measure::peak(quiet), 0.0);
}

TEST(Vst2RobustnessTest, MissingBuffersAndOddBlockLengthsAreSurvived)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    instance.start();
    Plug* plug = instance.plug;
    // The buffers start at 1.0 as a marker: a frame of the left channel that still holds it after
    // the long render was not written.
    std::vector<float> left(100000, 1.0f), right(100000, 1.0f);
    float* outputs[2] = {left.data(), right.data()};
    float* halfOutputs[2] = {left.data(), nullptr};
    plug->processReplacing(plug, nullptr, nullptr, kBlock);
    // Only the right channel is missing here, so checking the array of channels for null is not
    // enough; each channel pointer matters.
    plug->processReplacing(plug, nullptr, halfOutputs, kBlock);
    plug->processReplacing(plug, nullptr, outputs, 0);
    plug->processReplacing(plug, nullptr, outputs, -5);
    plug->process(plug, nullptr, nullptr, kBlock);
    plug->processDoubleReplacing(plug, nullptr, nullptr, kBlock);

    // A block longer than the host announced is rendered whole.
    instance.send({noteOn(10, 69, 100), noteOn(90000, 72, 100)});
    plug->processReplacing(plug, nullptr, outputs, 100000);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float v) { return std::isfinite(v); }));
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](float v) { return v == 1.0f; }))
        << "every frame written";
    EXPECT_GT(*std::max_element(left.begin(), left.end()), 0.0f);

    // The old accumulating call adds to what the buffers hold.
    std::vector<float> sumLeft(kBlock, 0.0f), sumRight(kBlock, 0.0f);
    float* sums[2] = {sumLeft.data(), sumRight.data()};
    plug->process(plug, nullptr, sums, kBlock);
    EXPECT_TRUE(
        std::all_of(sumLeft.begin(), sumLeft.end(), [](float v) { return std::isfinite(v); }));
}

TEST(Vst2RobustnessTest, HostileEventListsAreSurvived)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    instance.start();

    // A null entry, system exclusive, frames before and far beyond the block, bytes beyond MIDI.
    MidiMessageEvent early = noteOn(-50, 69, 100);
    // 2^30 frames, while the render below covers only 4 * 128 = 512. Used unchecked as an offset
    // into the block, it would reach far outside the buffers.
    MidiMessageEvent late = noteOn(1 << 30, 71, 100);
    MidiMessageEvent garbage = noteOn(3, 200, 255);
    garbage.bytes[0] = 0xFF;
    MidiMessageEvent bend = pitchBend(7, 0);
    GenericEvent sysex;
    // The block holds pointers to the local events above, which live until the end of the test.
    // That matters because a VST 2 host must keep events valid through the process call that
    // follows.
    EventBlock<6> block;
    block.count = 6;
    block.events[0] = &early;
    block.events[1] = nullptr;
    block.events[2] = &sysex;
    block.events[3] = &late;
    block.events[4] = &garbage;
    // An ordinary event closes the list, so the plug-in has to get past the bad entries to reach
    // it.
    block.events[5] = &bend;
    instance.dispatch(op::processEvents, 0, 0, &block);
    EventBlock<0> negative;
    // The count is signed in the record. Turned into an unsigned number, -3 would make a loop run
    // far beyond the list.
    negative.count = -3;
    instance.dispatch(op::processEvents, 0, 0, &negative);
    EXPECT_TRUE(allFinite(instance.render(4)));

    // More messages than a block holds: the rest are dropped, nothing breaks.
    std::vector<MidiMessageEvent> flood;
    // The frames wrap from 127 back to 0, so the list is not sorted by time. Together with the
    // controllers below it holds 15000 messages for one block of 128 frames.
    for (int i = 0; i < 10000; ++i)
        flood.push_back(i % 2 ? noteOff(i % kBlock, 60 + i % 12)
                              : noteOn(i % kBlock, 60 + i % 12, 90));
    for (int i = 0; i < 5000; ++i)
        flood.push_back(controller(i % kBlock, 1, i % 128));
    instance.send(flood);
    EXPECT_TRUE(allFinite(instance.render(4)));
}

TEST(Vst2RobustnessTest, CorruptChunksLeaveAWorkingPlugIn)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    const auto good = instance.chunk();
    // The cuts and overwrites below work from fixed offsets, such as the first 8 bytes and the
    // last 3, and would leave the vector if the chunk were shorter.
    ASSERT_GT(good.size(), 16u);

    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(14);
    std::vector<std::vector<unsigned char>> corrupt;
    corrupt.push_back({0x01});
    // This entry must stay second in the list, because the refusal check after the loop takes it
    // by index.
    corrupt.push_back(std::vector<unsigned char>(good.begin(), good.begin() + 8));
    corrupt.push_back(std::vector<unsigned char>(good.begin(), good.end() - 3));
    std::vector<unsigned char> nan(good.size(), 0xFF); // every float and double a NaN
    corrupt.push_back(nan);
    std::vector<unsigned char> huge = good;
    // The first 8 bytes stay as in the good chunk; the rest becomes 0x7f7f7f7f words. Read as a
    // float each is about 3.4e38, which is finite, so a test for NaN or infinity lets it through
    // and only a range limit stops it. The bytes are equal, so byte order makes no difference.
    for (std::size_t i = 8; i + 4 <= huge.size(); i += 4)
        std::memcpy(&huge[i], "\x7f\x7f\x7f\x7f", 4);
    corrupt.push_back(huge);
    for (std::size_t length : {std::size_t{3}, good.size(), good.size() * 3})
    {
        std::vector<unsigned char> noise(length);
        for (auto& b : noise)
            b = static_cast<unsigned char>(random());
        corrupt.push_back(noise);
    }
    for (const auto& bytes : corrupt)
    {
        const intptr_t result = instance.setChunk(bytes);
        // Some of these chunks may be accepted, since noise can pass for values. Either answer is
        // allowed, but the parameters must stay between 0 and 1. The instance is not reset between
        // chunks, so leftovers of one meet the next.
        EXPECT_TRUE(result == 0 || result == 1);
        for (int32_t i = 0; i < instance.plug->numParams; ++i)
        {
            const float v = instance.parameter(i);
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << "parameter " << i << " = " << v;
        }
    }
    // A short chunk is refused.
    EXPECT_EQ(instance.setChunk(corrupt[1]), 0);
    // The plug-in still plays, and a good chunk still restores it.
    instance.start();
    EXPECT_TRUE(allFinite(instance.render(20, {{0, {noteOn(0, 69, 100)}}})));
    instance.stop();
    EXPECT_EQ(instance.setChunk(good), 1);
    // Equal bytes show that nothing of the corrupt chunks, nor of the note played in between,
    // remains in the state.
    EXPECT_EQ(instance.chunk(), good);
}

TEST(Vst2RobustnessTest, EditorKnowsItsSizeUnopenedAndRefusesCallsWithoutAWindow)
{
    TestHost host;
    Instance instance(host);
    ASSERT_TRUE(instance.valid());
    // No X server is needed for any of this.
    EditorRect* rect = nullptr;
    // The plug-in hands back a pointer to its own rectangle, so the host passes the address of a
    // pointer and frees nothing.
    ASSERT_EQ(instance.dispatch(op::editGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    // The size is taken as differences, since the rectangle need not begin at 0, 0.
    EXPECT_EQ(rect->right - rect->left, 1200);
    EXPECT_EQ(rect->bottom - rect->top, 804);
    EXPECT_EQ(instance.dispatch(op::editGetRect, 0, 0, nullptr), 0);
    EXPECT_EQ(instance.dispatch(op::editOpen, 0, 0, nullptr), 0);
    // The open above was refused, so idle and close arrive with no editor in place. Hosts may send
    // them in that state, and the plug-in must answer 0 without reaching for a window.
    EXPECT_EQ(instance.dispatch(op::editIdle), 0);
    EXPECT_EQ(instance.dispatch(op::editClose), 0);
}

} // namespace
