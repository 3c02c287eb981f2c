// The VST 2 wrapper in the test's own process: what it hands the processor equals what a VST 3
// host hands it, the plug-in's own edits reach the host as automation, and the audio path
// allocates nothing.

#include "platform/vst2/Vst2Wrapper.h"
#include "plugin/KorvaneFactory.h"
#include "support/AllocationCounter.h"
#include "vst3/ProcessorHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using namespace korvane::vst2;
using namespace Steinberg;
using namespace Steinberg::Vst;
using korvane::test::AllocationCounter;
using korvane::test::ProcessorHost;

// Both the wrapper and the directly driven processor run at this rate and block size; the
// sample-exact comparison needs them equal. Event frames within a block therefore run from 0 to
// 127.
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 128;

// One callback as the host received it. The value and pointer arguments are not kept.
struct Call
{
    int32_t opcode;
    int32_t index;
    float opt;
};

// The host side of the in-process tests.
struct FakeHost
{
    std::vector<Call> calls;
    // The callback hands out this member's address, so a FakeHost must outlive its wrapper. The
    // tests declare the host first, which destroys it last.
    VstTimeInfo time{};

    std::size_t count(int32_t opcode) const
    {
        return static_cast<std::size_t>(std::count_if(
            calls.begin(), calls.end(), [&](const Call& c) { return c.opcode == opcode; }));
    }
};

// Stands in for effect->user while create() runs, when the effect has no user pointer to route by
// yet. Null at other times.
FakeHost* g_creatingHost = nullptr;

intptr_t hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*, float opt)
{
    // Once the constructor has set effect->user, calls go to that instance's own host, so several
    // wrappers can live one after another without sharing records.
    FakeHost* host = effect && effect->user ? static_cast<FakeHost*>(effect->user) : g_creatingHost;
    if (!host)
        return 0;
    // Every opcode is recorded, answered or not. The push may grow the vector, which matters to
    // the allocation test.
    host->calls.push_back({opcode, index, opt});
    switch (opcode)
    {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetTime:
        return reinterpret_cast<intptr_t>(&host->time);
    default:
        return 0;
    }
}

// One wrapped Korvane, resumed at 48 kHz in blocks of 128.
class WrappedKorvane
{
public:
    // Brings the effect up in the order a host does: create, open, set rate and block size, then
    // switch on. If creation fails, effect stays null, which is why each test asserts on it before
    // going further.
    explicit WrappedKorvane(FakeHost& host)
    {
        host.time.tempo = 120.0;
        host.time.sampleRate = kRate;
        host.time.flags = kVstTempoValid;
        IPtr<IPluginFactory> factory = owned(Deva2DEV3::createKorvaneFactory());
        TUID cid;
        Deva2DEV3::kProcessorClassId.toTUID(cid);
        g_creatingHost = &host;
        wrapper = Vst2Wrapper::create(factory, cid, Deva2DEV3::kVst2UniqueId, &hostCallback);
        g_creatingHost = nullptr;
        if (!wrapper)
        {
            ADD_FAILURE() << "no wrapper";
            return;
        }
        effect = wrapper->effect();
        // Must come before effOpen: g_creatingHost is null again, so a callback made during
        // opening would otherwise find no host and get 0.
        effect->user = &host;
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        dispatch(effSetBlockSize, 0, kBlock);
        dispatch(effMainsChanged, 0, 1);
        left.resize(kBlock);
        right.resize(kBlock);
    }
    // Undoes the constructor in reverse: processing is switched off before the effect is closed.
    // Neither pointer is used after effClose.
    ~WrappedKorvane()
    {
        if (!effect)
            return;
        dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // Takes the events by value so that the list can point at mutable copies. Copies and list die
    // when this returns, while process() runs later, so the wrapper has to take over what it needs
    // inside effProcessEvents.
    void send(std::vector<VstMidiEvent> events)
    {
        std::vector<VstEvent*> pointers;
        for (auto& e : events)
            pointers.push_back(reinterpret_cast<VstEvent*>(&e));
        // The list ends in its array of event pointers, of two at the least.
        const std::size_t slots = std::max<std::size_t>(pointers.size(), 2);
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the array holds pointers
        std::vector<char> storage(offsetof(VstEvents, events) + sizeof(VstEvent*) * slots);
        // With one event the storage has two pointer slots: the first is filled, the second stays
        // zero from the vector, and numEvents says 1.
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<int32_t>(pointers.size());
        std::copy(pointers.begin(), pointers.end(), list->events);
        dispatch(effProcessEvents, 0, 0, list);
    }

    // Renders one block without inputs into left and right, replacing the previous block's
    // samples. A test that wants a longer run must copy them out after each call.
    void process()
    {
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, kBlock);
    }

    // Gives access to the synth's own parameter values, which may lag behind what the wrapper
    // reports until a block has been processed.
    Deva2DEV3::Processor& processor() const
    {
        return *dynamic_cast<Deva2DEV3::Processor*>(wrapper->audioProcessor());
    }

    Vst2Wrapper* wrapper = nullptr;
    AEffect* effect = nullptr;
    std::vector<float> left, right;
};

// Builds a three-byte message; the status carries the channel in its low four bits, so 0x90 is a
// note-on for the first channel. Fields not set here are zero.
VstMidiEvent midi(int32_t frame, int status, int data1, int data2)
{
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.deltaFrames = frame;
    e.midiData[0] = static_cast<unsigned char>(status);
    e.midiData[1] = static_cast<unsigned char>(data1);
    e.midiData[2] = static_cast<unsigned char>(data2);
    return e;
}

TEST(Vst2WrapperTest, RendersWhatTheVst3PathRendersForTheSameInput)
{
    FakeHost host;
    WrappedKorvane wrapped(host);
    ASSERT_NE(wrapped.effect, nullptr);
    ProcessorHost direct(&korvane::test::makeQuorSynth, kRate, kBlock);

    std::vector<double> viaVst2, viaVst3;
    // 200 blocks of 128 are 25600 frames, a little over half a second.
    for (int block = 0; block < 200; ++block)
    {
        // Frame 37 of block 1 is frame 165 of the run, away from a block edge, so an event moved
        // to the block's start would show up as a difference. Velocity 100 becomes 100/127, about
        // 0.787.
        if (block == 1)
        {
            wrapped.send({midi(37, 0x90, 69, 100)});
            direct.events.noteOn(37, 69, 100.0f / 127.0f);
        }
        if (block == 60)
        {
            // A bend at the block's first frame, as a VST 3 host sends the mapped parameter.
            wrapped.send({midi(0, 0xE0, 0x7F, 0x7F)});
            // Two data bytes of 0x7F make 16383, the top of the 14-bit bend range, hence the
            // normalized value 1.0.
            direct.changes.add(Deva2DEV3::kPitchBendId, {{0, 1.0}});
        }
        // The note ends at frame 90 of block 120; the 79 blocks after it compare the release as
        // well.
        if (block == 120)
        {
            wrapped.send({midi(90, 0x80, 69, 0)});
            direct.events.noteOff(90, 69, 0.0f);
        }
        wrapped.process();
        direct.process(kBlock);
        viaVst2.insert(viaVst2.end(), wrapped.left.begin(), wrapped.left.end());
        viaVst3.insert(viaVst3.end(), direct.left.begin(), direct.left.begin() + kBlock);
    }
    ASSERT_EQ(viaVst2.size(), viaVst3.size());
    double energy = 0.0;
    for (std::size_t s = 0; s < viaVst2.size(); ++s)
    {
        // Compared for exact equality, with no tolerance. The assertion ends the test at the first
        // differing frame instead of reporting thousands.
        ASSERT_EQ(viaVst2[s], viaVst3[s]) << "frame " << s;
        energy += viaVst2[s] * viaVst2[s];
    }
    // Two silent renders would also be equal; the energy sum rules that out.
    EXPECT_GT(energy, 1.0) << "the note sounded";
}

TEST(Vst2WrapperTest, PluginEditsReachTheHostAsAutomationAndTheProcessorWithTheNextBlock)
{
    FakeHost host;
    WrappedKorvane wrapped(host);
    ASSERT_NE(wrapped.effect, nullptr);
    constexpr ParamID kVolume = 42;
    // The parameter ID and the VST 2 index happen to be the same number here; the callbacks below
    // are checked against the index.
    const int32_t index = wrapped.wrapper->vst2Index(kVolume);
    ASSERT_EQ(index, 42);
    CPlugIn* synth = wrapped.processor().plugIn();
    const float before = synth->getPlain(kVolume);

    // Drops the calls made while opening, so the size and positions checked below belong to this
    // edit alone.
    host.calls.clear();
    IComponentHandler* handler = wrapped.wrapper;
    EXPECT_EQ(handler->beginEdit(kVolume), kResultOk);
    EXPECT_EQ(handler->performEdit(kVolume, 0.2), kResultOk);
    EXPECT_EQ(handler->endEdit(kVolume), kResultOk);
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(host.calls[0].index, index);
    EXPECT_EQ(host.calls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(host.calls[1].index, index);
    EXPECT_FLOAT_EQ(host.calls[1].opt, 0.2f);
    EXPECT_EQ(host.calls[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(host.calls[2].index, index);

    // performEdit tells the host at once but leaves the synth untouched; the value crosses over in
    // process().
    EXPECT_EQ(synth->getPlain(kVolume), before) << "the processor hears of it with its next block";
    wrapped.process();
    EXPECT_NEAR(synth->getPlain(kVolume), 0.2f, 1e-6f);
}

// Parameters without a VST 2 index still accept edits, but silently, while an unknown ID or a
// value that is not a number is refused with kInvalidArgument.
TEST(Vst2WrapperTest, EditsOfParametersTheHostDoesNotSeeAreNotAutomated)
{
    FakeHost host;
    WrappedKorvane wrapped(host);
    ASSERT_NE(wrapped.effect, nullptr);
    IComponentHandler* handler = wrapped.wrapper;
    EXPECT_EQ(wrapped.wrapper->vst2Index(Deva2DEV3::kAllNotesOffId), -1);
    EXPECT_EQ(wrapped.wrapper->vst2Index(Deva2DEV3::kPresetsId), -1);
    EXPECT_EQ(wrapped.wrapper->vst2Index(Deva2DEV3::kJoystickXId), 123);
    host.calls.clear();
    EXPECT_EQ(handler->beginEdit(Deva2DEV3::kAllNotesOffId), kResultOk);
    EXPECT_EQ(handler->performEdit(Deva2DEV3::kAllNotesOffId, 1.0), kResultOk);
    EXPECT_EQ(handler->endEdit(Deva2DEV3::kAllNotesOffId), kResultOk);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(handler->performEdit(0x7FFFFFFF, 0.5), kInvalidArgument);
    EXPECT_EQ(handler->performEdit(42, std::nan("")), kInvalidArgument);
    EXPECT_EQ(handler->beginEdit(0x7FFFFFFF), kInvalidArgument);
}

TEST(Vst2WrapperTest, RestartsBecomeHostNotifications)
{
    FakeHost host;
    WrappedKorvane wrapped(host);
    ASSERT_NE(wrapped.effect, nullptr);
    IComponentHandler* handler = wrapped.wrapper;
    host.calls.clear();
    // A latency change arrives as audioMasterIOChanged, changed parameter values as
    // audioMasterUpdateDisplay, each exactly once.
    EXPECT_EQ(handler->restartComponent(kLatencyChanged), kResultOk);
    EXPECT_EQ(host.count(audioMasterIOChanged), 1u);
    EXPECT_EQ(handler->restartComponent(kParamValuesChanged), kResultOk);
    EXPECT_EQ(host.count(audioMasterUpdateDisplay), 1u);
}

TEST(Vst2WrapperTest, AudioPathAllocatesNothing)
{
    FakeHost host;
    WrappedKorvane wrapped(host);
    ASSERT_NE(wrapped.effect, nullptr);
    // Warm up: the first blocks may touch lazily made things of the synth.
    wrapped.send({midi(0, 0x90, 60, 100)});
    for (int b = 0; b < 8; ++b)
        wrapped.process();

    // Covers notes, controllers, bend and both kinds of pressure, in frame order, with two events
    // sharing frame 20 and one on the block's last frame, 127.
    std::vector<VstMidiEvent> events = {midi(3, 0x90, 64, 90),    midi(10, 0xB0, 1, 64),
                                        midi(20, 0xE0, 0, 80),    midi(20, 0xA0, 64, 30),
                                        midi(50, 0xD0, 70, 0),    midi(64, 0x80, 64, 0),
                                        midi(100, 0xB0, 64, 127), midi(127, 0x90, 67, 80)};
    // The host's event list is made before counting, as a host has it ready.
    std::vector<VstEvent*> pointers;
    for (auto& e : events)
        pointers.push_back(reinterpret_cast<VstEvent*>(&e));
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the list ends in an array of pointers
    std::vector<char> storage(offsetof(VstEvents, events) + sizeof(VstEvent*) * pointers.size());
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<int32_t>(pointers.size());
    std::copy(pointers.begin(), pointers.end(), list->events);
    float* outputs[2] = {wrapped.left.data(), wrapped.right.data()};
    // The fake host's own record of the calls has room for them already.
    host.calls.clear();
    // hostCallback appends to this vector, and its growth would be counted against the wrapper.
    // 1024 entries leave room for 64 calls in each of the 16 blocks.
    host.calls.reserve(1024);

    // Counting starts here, so everything that allocates, including building the list as send()
    // would, has to come earlier.
    const AllocationCounter allocations;
    for (int b = 0; b < 16; ++b)
    {
        wrapped.dispatch(effProcessEvents, 0, 0, list);
        wrapped.effect->processReplacing(wrapped.effect, nullptr, outputs, kBlock);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

TEST(Vst2WrapperTest, HostParameterChangesReachTheProcessorAtTheNextBlock)
{
    FakeHost host;
    WrappedKorvane wrapped(host);
    ASSERT_NE(wrapped.effect, nullptr);
    CPlugIn* synth = wrapped.processor().plugIn();
    constexpr ParamID kVolume = 42;
    wrapped.effect->setParameter(wrapped.effect, 42, 0.3f);
    // The host reads its own value back before any block has run; the synth has it after
    // process().
    EXPECT_NEAR(wrapped.effect->getParameter(wrapped.effect, 42), 0.3f, 1e-6f);
    wrapped.process();
    EXPECT_NEAR(synth->getPlain(kVolume), 0.3f, 1e-6f);
}

// Each case starts from 0.3 set on a second thread, then lets a different later change happen.
// Controller, getParameter and synth must all agree on the newest value once the UI thread has
// idled and a block has run.
TEST(Vst2WrapperTest, HostValuesSetOnAnotherThreadReachTheControllerOnTheUiThreadNewestFirst)
{
    constexpr ParamID kVolume = 42;
    constexpr int32_t kIndex = 42;
    constexpr float kFromAudioThread = 0.3f;
    struct Case
    {
        const char* name;
        // What the UI thread and the processor do after the audio thread's value.
        void (*then)(WrappedKorvane&);
        float expected;
    };
    const Case cases[] = {
        {"taken at the next UI-thread call", [](WrappedKorvane&) {}, kFromAudioThread},
        {"a newer value set on the UI thread wins",
         [](WrappedKorvane& w) { w.effect->setParameter(w.effect, kIndex, 0.7f); }, 0.7f},
        {"a value the plug-in rewrote after the processor took it wins",
         [](WrappedKorvane& w)
         {
             // This first block delivers 0.3 to the synth, making the rewrite to 0.1 the newer
             // change. The second block lets the wrapper notice the flag.
             w.process();
             w.processor().plugIn()->setPlain(kVolume, 0.1f);
             w.processor().plugIn()->m_controlsRewritten = true;
             w.process();
         },
         0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeHost host;
        WrappedKorvane wrapped(host);
        ASSERT_NE(wrapped.effect, nullptr);
        IEditController* controller = wrapped.wrapper->editController();
        const ParamValue before = controller->getParamNormalized(kVolume);

        // Outside the normalized range, so a read that did not happen cannot pass.
        float readBack = -1.0f;
        // Joined at once: what matters is that the calls come from another thread, not that they
        // overlap, so the outcome does not depend on timing.
        std::thread(
            [&]
            {
                wrapped.effect->setParameter(wrapped.effect, kIndex, kFromAudioThread);
                readBack = wrapped.effect->getParameter(wrapped.effect, kIndex);
            })
            .join();
        EXPECT_EQ(readBack, kFromAudioThread);
        EXPECT_EQ(controller->getParamNormalized(kVolume), before)
            << "the controller belongs to the UI thread";

        c.then(wrapped);
        // Runs on the thread that created the wrapper, where the controller may be updated.
        wrapped.dispatch(effEditIdle);
        EXPECT_NEAR(controller->getParamNormalized(kVolume), c.expected, 1e-6);
        EXPECT_NEAR(wrapped.effect->getParameter(wrapped.effect, kIndex), c.expected, 1e-6f);
        // One more block shows that idling did not send an older value back to the synth.
        wrapped.process();
        EXPECT_NEAR(wrapped.processor().plugIn()->getPlain(kVolume), c.expected, 1e-6f);
    }
}

TEST(Vst2WrapperTest, ControlsThePlugInRewritesReachTheHostAtItsNextCall)
{
    FakeHost host;
    WrappedKorvane wrapped(host);
    ASSERT_NE(wrapped.effect, nullptr);
    CPlugIn* synth = wrapped.processor().plugIn();
    constexpr uint32_t kVolume = 42;
    wrapped.process();
    // What a preset load does on the audio thread: rewrite a control and say so.
    synth->setPlain(kVolume, 0.1f);
    synth->m_controlsRewritten = true;
    wrapped.process();

    // Cleared after the block, so the display update counted below must come from effEditIdle
    // itself.
    host.calls.clear();
    wrapped.dispatch(effEditIdle);
    EXPECT_NEAR(wrapped.effect->getParameter(wrapped.effect, 42), 0.1f, 1e-6f);
    EXPECT_GE(host.count(audioMasterUpdateDisplay), 1u);
}

} // namespace
