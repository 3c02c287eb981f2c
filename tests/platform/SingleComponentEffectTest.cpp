// SingleComponentEffect as a host sees it: only through the VST 3 interfaces it hands out.

#include "TestEffect.h"

#include "base/source/fobject.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using korvane::test::TestEffect;

// Copies the text up to its terminating zero, so the argument must be terminated. As a string it
// is compared by content, where two plain pointers would be compared by address.
std::u16string toU16(const TChar* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// A host holding the effect the way hosts do: by its interfaces, released at the end.
class SingleComponentEffectTest : public testing::Test
{
protected:
    // If an assertion fails in here, GoogleTest skips the test body but still runs TearDown.
    void SetUp() override
    {
        m_effect = new TestEffect;
        m_unknown = owned(static_cast<IAudioProcessor*>(m_effect)); // takes the creation reference
        // Each of these pointers queries the object for its interface, holds a reference of its
        // own, and is null when the interface is not supported.
        m_component = FUnknownPtr<IComponent>(m_unknown);
        m_processor = FUnknownPtr<IAudioProcessor>(m_unknown);
        m_controller = FUnknownPtr<IEditController>(m_unknown);
        ASSERT_TRUE(m_component && m_processor && m_controller);
        ASSERT_EQ(m_component->initialize(m_hostContext), kResultOk);
    }

    // Terminates while the interfaces are still held. The pointers are released afterwards, when
    // the fixture is destroyed, and the last release deletes the effect.
    void TearDown() override
    {
        // Null when SetUp stopped before the interface was found.
        if (m_component)
            m_component->terminate();
    }

    // Declared first and so destroyed last: the context given to initialize outlives the fixture's
    // references to the effect.
    IPtr<FObject> m_hostContext = owned(new FObject);
    // Borrowed, not counted: valid as long as the pointers below hold the effect. The tests use it
    // for what the interfaces do not tell, such as whether a bus is active.
    TestEffect* m_effect = nullptr;
    IPtr<FUnknown> m_unknown;
    IPtr<IComponent> m_component;
    IPtr<IAudioProcessor> m_processor;
    IPtr<IEditController> m_controller;
};

TEST(SingleComponentEffectLifetimeTest, EveryInterfaceLeadsToTheOneObject)
{
    // The count is shared by all effects in the process, so the checks below mean something only
    // when no earlier effect is left.
    ASSERT_EQ(TestEffect::s_liveCount, 0);
    // Every reference is held, so that a failed assertion cannot leak the effect into the tests
    // that follow and count it.
    IPtr<FUnknown> unknown = owned(TestEffect::create(nullptr));
    ASSERT_EQ(TestEffect::s_liveCount, 1);

    struct Case
    {
        const char* name;
        const TUID& iid;
    };
    const Case cases[] = {
        {"FUnknown", FUnknown::iid},
        {"IPluginBase", IPluginBase::iid},
        {"IComponent", IComponent::iid},
        {"IAudioProcessor", IAudioProcessor::iid},
        {"IEditController", IEditController::iid},
        {"IEditController2", IEditController2::iid},
        {"IConnectionPoint", IConnectionPoint::iid},
    };
    {
        // The FUnknown pointer is the object's identity: by the interface rules, asking for it
        // gives the same address whichever interface is asked. The enclosing block ends before the
        // live count is checked, as a reference still held here would keep the effect alive past
        // the last release.
        FUnknown* identity = nullptr;
        ASSERT_EQ(unknown->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&identity)),
                  kResultOk);
        // A successful query has already added a reference, and owned takes that one over without
        // adding another.
        const IPtr<FUnknown> heldIdentity = owned(identity);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            void* obj = nullptr;
            ASSERT_EQ(unknown->queryInterface(c.iid, &obj), kResultOk);
            ASSERT_NE(obj, nullptr);
            // The cast from void* is valid because each listed interface begins with FUnknown, so
            // its address serves as an FUnknown pointer too.
            const IPtr<FUnknown> iface = owned(static_cast<FUnknown*>(obj));
            // Any interface answers for the same object: its FUnknown is the same pointer.
            FUnknown* back = nullptr;
            ASSERT_EQ(iface->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&back)),
                      kResultOk);
            const IPtr<FUnknown> heldBack = owned(back);
            EXPECT_EQ(back, identity);
        }

        // Starts non-null, here as its own address, so the null below proves that a refused query
        // clears the pointer.
        void* obj = &obj;
        EXPECT_EQ(unknown->queryInterface(IUnitInfo::iid, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
    }
    EXPECT_EQ(TestEffect::s_liveCount, 1) << "references taken by queries were not balanced";
    // The references taken in the block are gone, so this gives up the last one.
    unknown = nullptr;
    EXPECT_EQ(TestEffect::s_liveCount, 0) << "the last release must delete the effect";
}

TEST(SingleComponentEffectLifetimeTest, HeldInterfaceKeepsTheObjectAlive)
{
    IPtr<FUnknown> unknown = owned(TestEffect::create(nullptr));
    IComponent* queried = nullptr;
    ASSERT_EQ(unknown->queryInterface(IComponent::iid, reinterpret_cast<void**>(&queried)),
              kResultOk);
    IPtr<IComponent> component = owned(queried);
    // Drops the creation reference and leaves the queried one as the sole owner.
    unknown = nullptr;
    EXPECT_EQ(TestEffect::s_liveCount, 1);
    // The effect must still work through the remaining interface, and it accepts a null host
    // context. terminate pairs with this before the last release.
    EXPECT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(component->terminate(), kResultOk);
    component = nullptr;
    EXPECT_EQ(TestEffect::s_liveCount, 0);
}

TEST_F(SingleComponentEffectTest, ReportsItsBuses)
{
    struct Case
    {
        const char* label;
        MediaType type;
        BusDirection dir;
        int32 count;
        std::u16string name;
        int32 channels;
    };
    // The effect has no event output, so the name and channel count in that row are never
    // compared.
    const Case cases[] = {
        {"audio in", kAudio, kInput, 1, u"Stereo In", 2},
        {"audio out", kAudio, kOutput, 1, u"Stereo Out", 2},
        {"event in", kEvent, kInput, 1, u"Events", 16},
        {"event out", kEvent, kOutput, 0, u"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Fatal, because reading bus 0 below makes sense only when the count is right.
        ASSERT_EQ(m_component->getBusCount(c.type, c.dir), c.count);
        if (c.count == 0)
            continue;
        BusInfo info{};
        ASSERT_EQ(m_component->getBusInfo(c.type, c.dir, 0, info), kResultOk);
        EXPECT_EQ(info.mediaType, c.type);
        EXPECT_EQ(info.direction, c.dir);
        EXPECT_EQ(info.channelCount, c.channels);
        EXPECT_EQ(toU16(info.name), c.name);
        EXPECT_EQ(info.busType, kMain);
        // The flag is advice to the host. The bus itself starts inactive, as
        // ActivateBusSwitchesOnlyThatBus expects.
        EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    }
}

TEST_F(SingleComponentEffectTest, BadBusArgumentsAreRefused)
{
    struct Case
    {
        const char* label;
        MediaType type;
        BusDirection dir;
        int32 index;
    };
    // There is one audio output, so index 1 is the first past the end. kNumMediaTypes is the first
    // value after the real media types, 7 is neither input nor output, and the huge index is the
    // largest int32, which would overflow if one were added to it.
    const Case cases[] = {
        {"negative index", kAudio, kInput, -1},   {"index past the last bus", kAudio, kOutput, 1},
        {"no event outputs", kEvent, kOutput, 0}, {"unknown media type", kNumMediaTypes, kInput, 0},
        {"unknown direction", kAudio, 7, 0},      {"huge index", kEvent, kInput, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        BusInfo info{};
        EXPECT_EQ(m_component->getBusInfo(c.type, c.dir, c.index, info), kInvalidArgument);
        EXPECT_EQ(m_component->activateBus(c.type, c.dir, c.index, true), kInvalidArgument);
        // getBusArrangement takes no media type and speaks of audio buses. The event rows are left
        // out because, for example, output 0 is missing as an event bus but exists as an audio
        // bus.
        if (c.type == kAudio)
        {
            // A value the effect does not hold as a layout, so any write to it would show.
            SpeakerArrangement arr = 0x1234;
            EXPECT_EQ(m_processor->getBusArrangement(c.dir, c.index, arr), kResultFalse);
            EXPECT_EQ(arr, 0x1234u) << "a refused query must not write the answer";
        }
    }
    // getBusCount returns a plain number and has no error code, so an unknown type or direction
    // counts as zero buses.
    EXPECT_EQ(m_component->getBusCount(kNumMediaTypes, kInput), 0);
    EXPECT_EQ(m_component->getBusCount(kAudio, 7), 0);
}

TEST_F(SingleComponentEffectTest, ActivateBusSwitchesOnlyThatBus)
{
    // The state is read from the effect itself, as the interfaces can switch a bus but not tell
    // whether it is on.
    EXPECT_FALSE(m_effect->isBusActive(kAudio, kInput, 0));
    ASSERT_EQ(m_component->activateBus(kAudio, kInput, 0, true), kResultOk);
    EXPECT_TRUE(m_effect->isBusActive(kAudio, kInput, 0));
    // These share index 0 with the bus just switched and differ in direction or media type.
    EXPECT_FALSE(m_effect->isBusActive(kAudio, kOutput, 0));
    EXPECT_FALSE(m_effect->isBusActive(kEvent, kInput, 0));
    ASSERT_EQ(m_component->activateBus(kAudio, kInput, 0, false), kResultOk);
    EXPECT_FALSE(m_effect->isBusActive(kAudio, kInput, 0));
}

TEST_F(SingleComponentEffectTest, BusArrangementsApplyOnlyWhenTheCountsMatch)
{
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement arr = 0;

    // One input and one output match the effect's buses, so this is accepted. Mono also differs
    // from the stereo it starts with and from the stereo asked for below, so a refused call that
    // changed the output layout would be seen.
    ASSERT_EQ(m_processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    ASSERT_EQ(m_processor->getBusArrangement(kInput, 0, arr), kResultOk);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    ASSERT_EQ(m_processor->getBusArrangement(kOutput, 0, arr), kResultOk);
    EXPECT_EQ(arr, SpeakerArr::kMono);

    struct Case
    {
        const char* label;
        SpeakerArrangement* ins;
        int32 numIns;
        SpeakerArrangement* outs;
        int32 numOuts;
        tresult expected;
    };
    // Counts that are well formed but do not match give kResultFalse, while a negative count or a
    // null array with a nonzero count gives kInvalidArgument. The row with two outputs passes the
    // address of a single value, so the counts have to be compared before the arrays are read.
    const Case refused[] = {
        {"no input for an effect with one", nullptr, 0, &stereo, 1, kResultFalse},
        {"two outputs for one bus", &stereo, 1, &stereo, 2, kResultFalse},
        {"negative count", &stereo, -1, &stereo, 1, kInvalidArgument},
        {"null input array", nullptr, 1, &stereo, 1, kInvalidArgument},
        {"null output array", &stereo, 1, nullptr, 1, kInvalidArgument},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(m_processor->setBusArrangements(c.ins, c.numIns, c.outs, c.numOuts), c.expected);
        ASSERT_EQ(m_processor->getBusArrangement(kOutput, 0, arr), kResultOk);
        EXPECT_EQ(arr, SpeakerArr::kMono) << "a refused layout must keep the previous one";
    }
}

TEST_F(SingleComponentEffectTest, SetupProcessingTakesOnly32BitAndKeepsTheOldSetup)
{
    // A reference, so the later checks see what each call to setupProcessing left in the effect.
    // The first four are the values before a host has set anything.
    const ProcessSetup& stored = m_effect->storedSetup();
    EXPECT_EQ(stored.sampleRate, 44100.0);
    EXPECT_EQ(stored.maxSamplesPerBlock, 1024);
    EXPECT_EQ(stored.symbolicSampleSize, kSample32);
    EXPECT_EQ(stored.processMode, kRealtime);

    // The fields are in the order mode, sample size, block size, sample rate. Mode, block size and
    // rate all differ from the starting values.
    ProcessSetup setup{kOffline, kSample32, 512, 48000.0};
    ASSERT_EQ(m_processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(stored.sampleRate, 48000.0);
    EXPECT_EQ(stored.maxSamplesPerBlock, 512);
    EXPECT_EQ(stored.processMode, kOffline);

    // Asks for 64-bit samples along with a new block size and rate. None of it may be taken over:
    // the checks still find 48000 and 512, not 96000 and 256.
    ProcessSetup wide{kRealtime, kSample64, 256, 96000.0};
    EXPECT_EQ(m_processor->setupProcessing(wide), kResultFalse);
    EXPECT_EQ(stored.sampleRate, 48000.0);
    EXPECT_EQ(stored.maxSamplesPerBlock, 512);
    EXPECT_EQ(stored.symbolicSampleSize, kSample32);

    EXPECT_EQ(m_processor->canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(m_processor->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(m_processor->canProcessSampleSize(-1), kResultFalse);
}

TEST_F(SingleComponentEffectTest, TerminateAndInitializeAgainGiveTheSameLayout)
{
    // SetUp has already initialized the effect, so this is the second call.
    EXPECT_EQ(m_component->initialize(m_hostContext), kResultFalse)
        << "a second initialize without terminate must be refused";
    ASSERT_EQ(m_component->terminate(), kResultOk);
    // terminate empties the bus and parameter lists.
    EXPECT_EQ(m_component->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(m_component->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(m_controller->getParameterCount(), 0);

    // The counts must be 1 again and not 2, as they would be if the lists were filled a second
    // time without being emptied. This initialize is paired with the terminate in TearDown.
    ASSERT_EQ(m_component->initialize(m_hostContext), kResultOk);
    EXPECT_EQ(m_component->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(m_component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(m_component->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(m_controller->getParameterCount(), 1);
}

TEST_F(SingleComponentEffectTest, ParameterQueriesWithBadArgumentsAreRefused)
{
    ParameterInfo info{};
    // The effect has one parameter, so index 0 is valid and 1, tried below, is the first past the
    // end.
    ASSERT_EQ(m_controller->getParameterInfo(0, info), kResultOk);
    EXPECT_EQ(info.id, TestEffect::kGainId);
    EXPECT_EQ(toU16(info.title), u"Gain");

    for (int32 index : {-1, 1, 0x7FFFFFFF})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(m_controller->getParameterInfo(index, info), kInvalidArgument);
    }
    EXPECT_EQ(m_controller->getParamStringByValue(TestEffect::kGainId, 0.5, nullptr),
              kInvalidArgument);
    // The refused conversion must leave this starting value as it is.
    ParamValue value = 0.25;
    EXPECT_EQ(m_controller->getParamValueByString(TestEffect::kGainId, nullptr, value),
              kInvalidArgument);
    EXPECT_EQ(value, 0.25);
}

TEST_F(SingleComponentEffectTest, DefaultsLeaveStateAndProcessingToTheSubclass)
{
    // The calls below can pass empty data and null streams because the defaults answer
    // kNotImplemented without needing them.
    ProcessData data;
    EXPECT_EQ(m_processor->process(data), kNotImplemented);
    EXPECT_EQ(m_component->getState(nullptr), kNotImplemented);
    EXPECT_EQ(m_component->setState(nullptr), kNotImplemented);
    EXPECT_EQ(m_controller->setComponentState(nullptr), kNotImplemented);
    TUID controllerClass{};
    // There is no separate controller class to name, as the same object hands out IEditController.
    EXPECT_EQ(m_component->getControllerClassId(controllerClass), kNotImplemented);
    // These two have usable defaults: no delay, and no sound after the input ends.
    EXPECT_EQ(m_processor->getLatencySamples(), 0u);
    EXPECT_EQ(m_processor->getTailSamples(), kNoTail);
}

} // namespace
