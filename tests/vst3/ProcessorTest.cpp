/*
 * Drives the VST3 processor through its host interfaces: buses, published parameters, events and
 * automation, block processing and the class factory. Most behaviour is observed through small
 * plug-ins that log what reaches them, one rendering whole blocks and one rendering frame by
 * frame, while the real synth serves for the parameter table and for sound. A test queues events
 * or parameter points on a ProcessorHost, calls process(), then reads the plug-in's log, its
 * variables or the host's output. Queued parameter points belong to the next process() call alone.
 * The helpers that cast plugIn() need a host made with the matching function.
 */
#include "ProcessorHost.h"

#include "frame/IMidiEventList.h"
#include "plugin/KorvaneFactory.h"
#include "support/AllocationCounter.h"
#include "support/Measure.h"
#include "synth/CQuorSynth.h"
#include "synth/QuorSynthControlTable.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using korvane::test::AllocationCounter;
using korvane::test::boundControl;
using korvane::test::ProcessorHost;
using korvane::test::toAscii;

// Records what reaches a plug-in, with the frame it reached it at (-1 outside rendering).
class LoggingPlugIn : public CPlugIn
{
public:
    bool onNoteOn(uint32_t channel, uint32_t note, uint32_t velocity) override
    {
        log.push_back("on " + std::to_string(channel) + " " + std::to_string(note) + " " +
                      std::to_string(velocity) + " @" + std::to_string(frame));
        return true;
    }
    // The "all" mark sets a general release apart from a single note-off, since both arrive
    // through this method.
    bool onNoteOff(uint32_t channel, uint32_t note, uint32_t velocity, bool all) override
    {
        log.push_back("off " + std::to_string(channel) + " " + std::to_string(note) + " " +
                      std::to_string(velocity) + (all ? " all" : "") + " @" +
                      std::to_string(frame));
        return true;
    }
    bool onPitchBend(uint32_t channel, int bend, float normalized) override
    {
        char text[64];
        // Four decimals make the normalised value comparable as text; snprintf cuts the line off
        // at the buffer's size rather than writing past it.
        std::snprintf(text, sizeof text, "bend %u %d %.4f", channel, bend, normalized);
        log.emplace_back(text);
        return true;
    }
    bool onModWheel(uint32_t channel, uint32_t v) override
    {
        log.push_back("wheel " + std::to_string(channel) + " " + std::to_string(v));
        return true;
    }
    // Logs no frame number, unlike the note methods, so expected lines for these messages end
    // after the two data values.
    bool onMidiMessage(uint8_t channel, uint8_t status, uint8_t d1, uint8_t d2) override
    {
        log.push_back("midi " + std::to_string(channel) + " " + std::to_string(status) + " " +
                      std::to_string(d1) + " " + std::to_string(d2));
        return true;
    }
    bool onControlChanged(int id) override
    {
        log.push_back("control " + std::to_string(id));
        return true;
    }

    // Kept up to date by the derived classes while they render; the note methods above only read
    // it.
    int frame = -1;
    std::vector<std::string> log;
};

// A block-rendering plug-in that records what reaches it and the frame it reached it at.
class RecordingPlugIn final : public LoggingPlugIn
{
public:
    // These settings are what the tail, latency and program tests measure. The fraction in 64.7
    // shows that the latency is cut to 64, and 500 ms becomes 24000 samples at 48 kHz. Two preset
    // names give the program parameter two entries.
    RecordingPlugIn()
    {
        m_isSynth = true;
        m_renderInBlocks = true;
        m_passAllMidi = true;
        m_infiniteTail = 0;
        m_tailTimeMs = 500.0f;
        m_latencySamples = 64.7f;
        m_presetNames[0] = "Init";
        m_presetNames[1] = "Other";
        buildControls();
    }

    bool buildControls() override
    {
        // Keeps a second call from appending the controls again, which would shift the parameter
        // IDs that follow from their order.
        if (m_controls.count() > 0)
            return true;
        CControlSpec level = boundControl(7, "Level", &value, 0.0f, 10.0f);
        // Both presets differ from the initial value 1.0, so a program change is visible whichever
        // entry is chosen.
        level.presetValues[0] = 2.5;
        level.presetValues[1] = 7.5;
        m_controls.append(level);
        // The meter has no bound variable but a pointer to meterLevel, which must live as long as
        // the control does. As second control it becomes parameter 1, whatever its own ID 8 says.
        CControlSpec meter;
        meter.id = 8;
        meter.kind = kindMeter;
        meter.meterSource = &meterLevel;
        meter.displayName = "Out";
        m_controls.append(meter);
        // Gives the second program a joystick position off the centre; SecondProgramOfASmallPlugIn
        // checks where it lands.
        m_joystickX.presetValues[1] = 0.5;
        finishControls();
        return true;
    }

    bool renderBlock(float**, float** outputs, uint32_t, uint32_t numFrames) override
    {
        // Captures the SSE control register inside the render call, the one place where
        // FlushesDenormalsOnlyWhileProcessing can see the mode that process() sets.
        mxcsrDuringRender = _mm_getcsr();
        for (uint32_t i = 0; i < numFrames; ++i)
        {
            // The frame has to be set before the events are fired, because the note methods log it
            // while fireMidiEvents() runs.
            frame = static_cast<int>(i);
            // The list is null until the framework message below has delivered it.
            if (m_pMidiEvents)
                m_pMidiEvents->fireMidiEvents(i);
            outputs[0][i] = 0.0f;
        }
        // Back to -1, so a call that arrives between blocks is logged as being outside rendering.
        frame = -1;
        return true;
    }

    // The base class handles the message first; then this class keeps the event list for
    // renderBlock(). The pointer is borrowed and is not deleted here.
    void onFrameworkMessage(int code, FrameworkMessage* msg) override
    {
        CPlugIn::onFrameworkMessage(code, msg);
        if (code == kMidiEventList && msg)
            m_pMidiEvents = msg->midiEvents;
    }

    IMidiEventList* m_pMidiEvents = nullptr;
    double value = 1.0;
    float meterLevel = 0.25f;
    unsigned mxcsrDuringRender = 0;
};

CPlugIn* makeRecorder()
{
    return new RecordingPlugIn;
}

// Valid only for a host made with makeRecorder; the cast is not checked.
RecordingPlugIn& recorder(ProcessorHost& host)
{
    return *static_cast<RecordingPlugIn*>(host.processor->plugIn());
}

// An effect: audio in and out, rendering per frame.
class EchoEffect final : public CPlugIn
{
public:
    EchoEffect() { buildControls(); }
    bool buildControls() override
    {
        // The effect has no controls of its own, yet finishControls() is still called; the bypass
        // parameter 2056 is available to the host all the same.
        finishControls();
        return true;
    }
    bool renderFrame(float* in, float* out, uint32_t, uint32_t) override
    {
        // Halving the input makes a processed signal differ from a bypassed one.
        out[0] = in[0] * 0.5f;
        out[1] = in[1] * 0.5f;
        return true;
    }
};

CPlugIn* makeEffect()
{
    return new EchoEffect;
}

// Renders per frame, records events with the frame they arrived before, and uses queues.
class FramePlugIn final : public LoggingPlugIn
{
public:
    // Events are handed over before the frame they belong to is rendered, so frame starts at 0
    // here, not at -1: an event at offset 0 must be logged as "@0". Sample-accurate automation
    // with a granularity of 1 lets the value change on each frame.
    FramePlugIn()
    {
        m_isSynth = true;
        m_passAllMidi = true;
        m_sampleAccurate = 1;
        m_automationGranularity = 1;
        frame = 0;
        buildControls();
    }
    bool buildControls() override
    {
        if (m_controls.count() > 0)
            return true;
        m_controls.append(boundControl(4, "Level", &value, 0.0f, 1.0f));
        finishControls();
        return true;
    }
    bool renderFrame(float*, float* out, uint32_t, uint32_t) override
    {
        // The queue has to be applied before the value is recorded, or values[i] would hold the
        // value of the frame before.
        applyQueuedAutomation();
        values.push_back(value);
        out[0] = out[1] = value;
        // The count of frames rendered so far is the index of the next one, which is the frame
        // that coming events precede. It runs on over blocks and does not restart at 0.
        frame = static_cast<int>(values.size());
        return true;
    }
    float value = 0.0f;
    std::vector<float> values;
};

CPlugIn* makeFramePlugIn()
{
    return new FramePlugIn;
}

FramePlugIn& framePlugIn(ProcessorHost& host)
{
    return *static_cast<FramePlugIn*>(host.processor->plugIn());
}

// A chord event that carries a raw MIDI message.
Event rawMidi(int32 offset, int16 channel, int16 status, int16 data1, uint16 data2)
{
    // The event stores just a pointer to this text, so the array is static to outlive the call.
    static const char16 tag[] = u"MARLIXMIDI";
    Event e{};
    e.type = Event::kChordEvent;
    e.sampleOffset = offset;
    // The chord fields are reused as plain MIDI bytes: root is the channel, bassNote the status,
    // mask the first data byte and textLen the second. Here textLen is therefore not the length of
    // the text.
    e.chord.root = channel;
    e.chord.bassNote = status;
    e.chord.mask = data1;
    e.chord.textLen = data2;
    e.chord.text = tag;
    return e;
}

// Stands in for a plug-in that could not be made.
CPlugIn* makeNothing()
{
    return nullptr;
}

// ---- Buses and processing set-up ---------------------------------------------------------

TEST(ProcessorBusTest, SynthTakesOnlyOneStereoOutput)
{
    ProcessorHost host;
    SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
    EXPECT_EQ(host.processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
    // A synth has no audio input, so an arrangement that offers one is refused even when its
    // output is stereo.
    EXPECT_EQ(host.processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(host.processor->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
    EXPECT_EQ(host.processor->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(host.processor->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(host.processor->getBusCount(kEvent, kInput), 1);
    BusInfo info{};
    ASSERT_EQ(host.processor->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
    EXPECT_EQ(toAscii(info.name), "Audio Output");
    EXPECT_EQ(info.channelCount, 2);
    ASSERT_EQ(host.processor->getBusInfo(kEvent, kInput, 0, info), kResultOk);
    EXPECT_EQ(toAscii(info.name), "Event Input");
    EXPECT_EQ(info.channelCount, 16);
}

TEST(ProcessorBusTest, EffectTakesMatchingInputAndOutput)
{
    ProcessorHost host(&makeEffect);
    SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
    // An effect differs from the synth by its audio input bus; input and output must both be
    // stereo, and leaving the input out is refused as well.
    EXPECT_EQ(host.processor->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(host.processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
    EXPECT_EQ(host.processor->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(host.processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultFalse);
}

TEST(ProcessorBusTest, RefusesDoublePrecision)
{
    ProcessorHost host;
    EXPECT_EQ(host.processor->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(host.processor->canProcessSampleSize(kSample32), kResultOk);
    // Copying the host's own setup leaves the sample size as the one changed field, so the refusal
    // can have no other cause.
    ProcessSetup setup = host.setup;
    setup.symbolicSampleSize = kSample64;
    EXPECT_EQ(host.processor->setupProcessing(setup), kResultFalse);
}

TEST(ProcessorBusTest, TailAndLatency)
{
    ProcessorHost host(&makeRecorder, 48000);
    EXPECT_EQ(host.processor->getTailSamples(), 24000u) << "500 ms at 48 kHz";
    EXPECT_EQ(host.processor->getLatencySamples(), 64u);
    // The infinite setting takes precedence over the 500 ms that are still stored.
    recorder(host).m_infiniteTail = 1;
    EXPECT_EQ(host.processor->getTailSamples(), kInfiniteTail);

    ProcessorHost synth;
    EXPECT_EQ(synth.processor->getTailSamples(), 0u);
}

TEST(ProcessorBusTest, WithoutAPlugInEveryCallIsRefused)
{
    struct Case
    {
        const char* name;
        CPlugIn* (*makePlugIn)();
    };
    // Two ways to end up without a plug-in: no function to call, and a function that returns null.
    // Both must behave alike.
    const Case cases[] = {{"no function", nullptr}, {"function returning null", &makeNothing}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built directly so that the result of initialize() can be checked. The reference from new
        // is given back by release() at the end of the loop body.
        auto* processor = new Deva2DEV3::Processor(c.makePlugIn);
        EXPECT_EQ(processor->plugIn(), nullptr);
        EXPECT_EQ(processor->initialize(nullptr), kResultFalse);
        ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
        EXPECT_EQ(processor->setupProcessing(setup), kResultFalse);
        EXPECT_EQ(processor->setActive(true), kResultFalse);

        // Complete output buffers are supplied so that the refusal comes from the lacking plug-in:
        // with a plug-in present, a block without buffers returns kResultOk, as
        // MissingBuffersRenderNothing shows.
        float left[64] = {}, right[64] = {};
        float* channels[2] = {left, right};
        AudioBusBuffers out{};
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        ProcessData data{};
        data.numSamples = 64;
        data.numOutputs = 1;
        data.outputs = &out;
        EXPECT_EQ(processor->process(data), kResultFalse);

        MemoryStream stream;
        EXPECT_EQ(processor->getState(&stream), kResultFalse);
        EXPECT_EQ(processor->setState(&stream), kResultFalse);
        ParamID id = 0;
        EXPECT_EQ(processor->getMidiControllerAssignment(0, 0, kCtrlModWheel, id), kResultFalse);
        EXPECT_EQ(processor->getTailSamples(), 0u);
        // terminate() is the exception and succeeds, so the host can go through its usual shutdown
        // after a failed initialize().
        EXPECT_EQ(processor->terminate(), kResultOk);
        processor->release();
    }
}

// ---- Publication -------------------------------------------------------------------------

TEST(ProcessorParameterTest, PublishesControlsThenFrameParametersInOrder)
{
    ProcessorHost host;
    IEditController* controller = host.processor;
    // The order is the publication order and not sorted by ID: 2049 comes after 2051, for example.
    // Hosts see parameters by index, so both arrays must stay in step.
    const ParamID frameIds[] = {32773, 32774, 32768, 32769, 32770, 2056, 2048,      2050,
                                2051,  2049,  2052,  2054,  2053,  2055, 0x70727374};
    const char* frameTitles[] = {"VectorJoystick X",
                                 "VectorJoystick Y",
                                 "R",
                                 "W",
                                 "D",
                                 "Bypass",
                                 "PitchBend",
                                 "MIDI Vol",
                                 "MIDI Pan",
                                 "MIDI Mod Wheel",
                                 "MIDI Expression",
                                 "MIDI Channel Pressure",
                                 "MIDI Sustain Pedal",
                                 "All Notes Off",
                                 "Factory Presets"};
    // 123 controls come first, each with its table position as ID, followed by the 15 parameters
    // listed above.
    ASSERT_EQ(controller->getParameterCount(), 123 + 15);
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        SCOPED_TRACE(i);
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.unitId, 0);
        if (i < 123)
        {
            const QuorControlRow& row = quorControlRows()[static_cast<size_t>(i)];
            EXPECT_EQ(info.id, static_cast<ParamID>(i));
            EXPECT_EQ(toAscii(info.title), row.displayName);
        }
        else
        {
            // Index 123 is the first frame parameter and maps to entry 0 of the two arrays.
            EXPECT_EQ(info.id, frameIds[i - 123]);
            EXPECT_EQ(toAscii(info.title), frameTitles[i - 123]);
        }
    }
}

TEST(ProcessorParameterTest, ClassesDefaultsAndStepsFollowTheControls)
{
    ProcessorHost host;
    IEditController* c = host.processor;
    // Defaults are the normalised place in the range: 0 in -3..3 is 3 / 6 = 0.5. A list has one
    // step fewer than entries, and a step count of 0 means continuous, which also holds for the
    // int octave. Flags are compared as a whole, so an extra flag fails too; the program
    // parameter, for instance, must not be automatable.
    const struct
    {
        const char* name;
        ParamID id;
        int32 steps;
        double defaultNormalized;
        int32 flags;
    } cases[] = {
        {"waveform list", 0, 9, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsList},
        {"linear cutoff at 100 of 200", 25, 0, 0.5, ParameterInfo::kCanAutomate},
        {"int octave at 0 of -3..3", 6, 0, 0.5, ParameterInfo::kCanAutomate},
        {"load switch", 117, 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsList},
        {"joystick centre", 32773, 0, 0.5, ParameterInfo::kCanAutomate},
        {"bypass", 2056, 0, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass},
        {"programs", 0x70727374, 0, 0.0, ParameterInfo::kIsProgramChange | ParameterInfo::kIsList},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        const ParameterInfo info = korvane::test::parameterInfo(*c, k.id);
        ASSERT_EQ(info.id, k.id);
        EXPECT_EQ(info.stepCount, k.steps);
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, k.defaultNormalized);
        EXPECT_EQ(info.flags, k.flags);
    }

    String128 text;
    ASSERT_EQ(c->getParamStringByValue(117, 1.0, text), kResultOk);
    EXPECT_EQ(toAscii(text), "ON") << "SWITCH_ON shows as ON";
    // With nine steps, 5/9 selects entry 5, counted from zero.
    ASSERT_EQ(c->getParamStringByValue(0, 5.0 / 9.0, text), kResultOk);
    EXPECT_EQ(toAscii(text), "SINE");
    // The cutoff is linear over 0..200, so 0.25 is 50, printed with three decimals.
    ASSERT_EQ(c->getParamStringByValue(25, 0.25, text), kResultOk);
    EXPECT_EQ(toAscii(text), "50.000") << "three digits for the cutoff";
    // The Q controls use the volt/octave taper: the middle is the geometric mean of 1..10.
    EXPECT_NEAR(c->normalizedParamToPlain(26, 0.5), std::sqrt(10.0), 0.01);
    EXPECT_NEAR(c->normalizedParamToPlain(25, 0.5), 100.0, 1e-9);
}

TEST(ProcessorParameterTest, UnitsAndProgramList)
{
    ProcessorHost host;
    IUnitInfo* units = host.processor;
    ASSERT_EQ(units->getUnitCount(), 2);
    UnitInfo info{};
    // Index and ID are different things here: index 0 holds the unit with ID 1, and index 1 holds
    // the root, to which the program list is attached.
    ASSERT_EQ(units->getUnitInfo(0, info), kResultOk);
    EXPECT_EQ(toAscii(info.name), "RootUnit");
    EXPECT_EQ(info.id, 1);
    EXPECT_EQ(info.parentUnitId, 0);
    ASSERT_EQ(units->getUnitInfo(1, info), kResultOk);
    EXPECT_EQ(toAscii(info.name), "PresetsUnit");
    EXPECT_EQ(info.id, kRootUnitId);
    EXPECT_EQ(info.parentUnitId, kNoParentUnitId) << "the root has no parent: no cycle";
    EXPECT_EQ(info.programListId, 0x70727374);
    EXPECT_EQ(units->getUnitInfo(2, info), kResultFalse);
    EXPECT_EQ(units->getUnitInfo(-1, info), kResultFalse);

    ASSERT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(toAscii(list.name), "Presets");
    EXPECT_EQ(list.programCount, 1);
    EXPECT_EQ(units->getProgramListInfo(1, list), kResultFalse);
    String128 name;
    ASSERT_EQ(units->getProgramName(0x70727374, 0, name), kResultOk);
    EXPECT_EQ(toAscii(name), "Factory Preset");
    // An index past the last program and an unknown list ID are both refused.
    EXPECT_EQ(units->getProgramName(0x70727374, 1, name), kResultFalse);
    EXPECT_EQ(units->getProgramName(12, 0, name), kResultFalse);
    EXPECT_EQ(units->selectUnit(1), kResultOk);
    EXPECT_EQ(units->getSelectedUnit(), 1);
}

TEST(ProcessorParameterTest, ProgramChangeWritesEveryControlAndTheJoystick)
{
    ProcessorHost host;
    auto* synth = static_cast<CQuorSynth*>(host.processor->plugIn());
    // Moves two controls and the joystick off their defaults first; otherwise the checks could
    // pass without the program change doing anything.
    synth->setPlain(findQuorControlById(QuorControlId::m_dFcControl)->position, 33.0f);
    synth->setPlain(findQuorControlById(QuorControlId::m_uOscWaveform)->position, 4.0f);
    synth->setJoystickX(true, 0.8f);
    // No point is queued in host.changes: setting the program on the controller is enough for the
    // next block to bring the values into the synth.
    ASSERT_EQ(host.processor->setParamNormalized(0x70727374, 0.0), kResultOk);
    host.process(16);
    for (uint32_t i = 0; i < synth->m_controlCount; ++i)
    {
        const QuorControlRow& row = quorControlRows()[i];
        // Single-precision normalisation leaves a few ulps of the range.
        EXPECT_NEAR(synth->getPlain(i), row.defaultValue, 1e-6 * (row.maxValue - row.minValue))
            << row.variableName;
    }
    float x = 1, y = 1;
    synth->getJoystick(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // The host-side parameters have to follow as well. Joystick position 0 in -1..1 is normalised
    // 0.5.
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(32773), 0.5);
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(32774), 0.5);
    EXPECT_DOUBLE_EQ(host.processor->getParamNormalized(25), 0.5);
}

TEST(ProcessorParameterTest, SecondProgramOfASmallPlugIn)
{
    ProcessorHost host(&makeRecorder);
    RecordingPlugIn& p = recorder(host);
    // With two programs, 1.0 selects the second one, whose preset is 7.5 for the level.
    ASSERT_EQ(host.processor->setParamNormalized(0x70727374, 1.0), kResultOk);
    host.process(16);
    EXPECT_DOUBLE_EQ(p.value, 7.5);
    float x = 0, y = 0;
    p.getJoystick(x, y);
    // The preset moves just the joystick's X parameter, but both coordinates end up equal at 0.5 /
    // 1.41421356 / 1.414, about 0.25004. The position read back is thus not the raw preset value.
    EXPECT_NEAR(x, 0.5 / 1.41421356 / 1.414, 1e-6);
    EXPECT_NEAR(y, 0.5 / 1.41421356 / 1.414, 1e-6);
}

TEST(ProcessorParameterTest, MidiControllerAssignments)
{
    ProcessorHost host;
    IMidiMapping* mapping = host.processor;
    const struct
    {
        CtrlNumber controller;
        ParamID id;
    } cases[] = {{kCtrlModWheel, 2049},   {kCtrlVolume, 2050},       {kCtrlPan, 2051},
                 {kCtrlExpression, 2052}, {kCtrlSustainOnOff, 2053}, {kCtrlAllNotesOff, 2055},
                 {kAfterTouch, 2054},     {kPitchBend, 2048}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.controller);
        ParamID id = 0;
        // Channel 3 is accepted with the same IDs, so the mapping does not hang on the channel.
        // Bus 1 is refused because there is a single event input.
        EXPECT_EQ(mapping->getMidiControllerAssignment(0, 3, c.controller, id), kResultOk);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(mapping->getMidiControllerAssignment(1, 0, c.controller, id), kResultFalse);
    }
    // Starts with a value other than 0 to show that a refused call overwrites the ID.
    ParamID id = 99;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 74, id), kResultFalse);
    EXPECT_EQ(id, 0u);
}

// ---- Processing --------------------------------------------------------------------------

TEST(ProcessorProcessTest, FrameParametersReachThePlugIn)
{
    // The bend range is uneven: 0.0 gives -8192 but 1.0 gives 8191, while the normalised ends are
    // both 1 in size. Sustain is on or off, and exactly 0.5 still counts as off. Volume is cut,
    // not rounded: 0.5 * 127 = 63.5 becomes 63. In the "midi" lines the second number is the
    // controller number for sustain (64) and volume (7), but the status byte 208 for channel
    // pressure. The "@-1" shows that the release arrives before rendering starts.
    const struct
    {
        const char* name;
        ParamID id;
        double value;
        const char* expected;
    } cases[] = {
        {"bend down", 2048, 0.0, "bend 0 -8192 -1.0000"},
        {"bend up", 2048, 1.0, "bend 0 8191 1.0000"},
        {"bend centre", 2048, 0.5, "bend 0 0 0.0000"},
        {"sustain just below half", 2053, 0.5, "midi 0 64 0 0"},
        {"sustain above half", 2053, 0.51, "midi 0 64 127 0"},
        {"wheel", 2049, 1.0, "wheel 0 127"},
        {"volume", 2050, 0.5, "midi 0 7 63 0"},
        {"channel pressure", 2054, 1.0, "midi 0 208 127 0"},
        {"all notes off", 2055, 1.0, "off 0 0 0 all @-1"},
        {"second button", 32769, 1.0, "control 51"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessorHost host(&makeRecorder);
        host.changes.add(c.id, {{0, c.value}});
        host.process(32);
        // Exactly one entry: a parameter change must not reach the plug-in twice or through a
        // second method.
        ASSERT_EQ(recorder(host).log.size(), 1u);
        EXPECT_EQ(recorder(host).log[0], c.expected);
    }
}

TEST(ProcessorProcessTest, EmptyQueuesAndBypassDoNotEndTheScan)
{
    ProcessorHost host(&makeRecorder);
    // A queue without points comes first on purpose. The scan has to go on past it, and past the
    // bypass change, to reach the level at the end.
    host.changes.add(2049, {});
    host.changes.add(2056, {{0, 1.0}});
    host.changes.add(0, {{0, 0.3}, {16, 0.5}}); // the last point counts
    host.process(32);
    // The last point is 0.5, and 0.5 of 0..10 is 5.0; the earlier point would have given 3.0.
    EXPECT_DOUBLE_EQ(recorder(host).value, 5.0);
    EXPECT_TRUE(host.processor->bypassed());
}

TEST(ProcessorProcessTest, EventsReachThePlugInAtTheirFrame)
{
    ProcessorHost host(&makeRecorder);
    // Offsets 0, 37 and 63 cover the first, an inner and the last frame of the block. Velocity and
    // pressure are cut to 7 bits, so 0.5 becomes 63; poly pressure arrives as status 160 with the
    // key and the pressure as data. Two events on one frame keep their order.
    host.events.noteOn(0, 60, 1.0f)
        .noteOn(0, 62, 0.5f)
        .noteOff(37, 60, 0.0f)
        .polyPressure(63, 64, 0.5f);
    host.process(64);
    const std::vector<std::string> expected = {"on 0 60 127 @0", "on 0 62 63 @0", "off 0 60 0 @37",
                                               "midi 0 160 64 63"};
    EXPECT_EQ(recorder(host).log, expected);
}

TEST(ProcessorProcessTest, PerFrameRenderingDispatchesEventsBeforeTheirFrame)
{
    ProcessorHost host(&makeFramePlugIn);
    host.events.noteOn(0, 60, 1.0f).noteOn(0, 61, 1.0f).noteOn(5, 62, 1.0f).noteOn(8, 63, 1.0f);
    host.process(8); // the last event lies on the block's length: it goes out at the last frame
    const std::vector<std::string> expected = {"on 0 60 127 @0", "on 0 61 127 @0", "on 0 62 127 @5",
                                               "on 0 63 127 @7"};
    EXPECT_EQ(framePlugIn(host).log, expected);
}

TEST(ProcessorProcessTest, RawMidiInChordEvents)
{
    // A bend is put together from two 7-bit halves, the second data byte being the upper one: 64 *
    // 128 + 0 - 8192 = 0 is the centre, and 0 gives -8192. Controller 1 goes to the mod wheel
    // method. The channel comes from the event.
    const struct
    {
        const char* name;
        Event event;
        const char* expected;
    } cases[] = {
        {"bend centre", rawMidi(0, 2, 0xE0, 0, 64), "bend 2 0 0.0000"},
        {"bend bottom", rawMidi(0, 2, 0xE0, 0, 0), "bend 2 -8192 -1.0000"},
        {"wheel", rawMidi(0, 1, 0xB0, 1, 90), "wheel 1 90"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessorHost host(&makeFramePlugIn);
        // addEvent() needs an object it can modify, and the table is const.
        Event e = c.event;
        host.events.addEvent(e);
        host.process(4);
        ASSERT_EQ(framePlugIn(host).log.size(), 1u);
        EXPECT_EQ(framePlugIn(host).log[0], c.expected);
    }
}

TEST(ProcessorProcessTest, AutomationQueuesServeOnlyTheirBlock)
{
    ProcessorHost host(&makeFramePlugIn);
    // Parameter 0 rises from 0.0 at frame 0 to 1.0 at frame 10, so frame 5 lies at 0.5; after the
    // last point the value is held.
    host.changes.add(0, {{0, 0.0}, {10, 1.0}});
    host.process(16);
    FramePlugIn& p = framePlugIn(host);
    EXPECT_NEAR(p.values[5], 0.5f, 1e-6) << "a ramp across the block, frame by frame";
    EXPECT_FLOAT_EQ(p.values[10], 1.0f);
    EXPECT_EQ(p.controlAt(0)->updateQueue != nullptr, true);
    host.process(16); // no points: the last block's queue is detached
    // The pointer must be cleared, since the queue belongs to the block it came with. The value
    // stays where the ramp ended.
    EXPECT_EQ(p.controlAt(0)->updateQueue, nullptr);
    EXPECT_FLOAT_EQ(p.values.back(), 1.0f);
}

TEST(ProcessorProcessTest, NoteSoundsFromItsFrameInTheSynth)
{
    ProcessorHost host;
    host.events.noteOn(37, 69, 0.8f);
    host.process(64);
    // The frames before the note's offset must be exactly silent, not merely quiet.
    for (int i = 0; i < 37; ++i)
        ASSERT_EQ(host.left[static_cast<size_t>(i)], 0.0f) << "frame " << i;
    // A full second is rendered afterwards so that the level check does not depend on how quickly
    // the note starts.
    const auto out = host.render(48000);
    EXPECT_GT(korvane::test::rms(out), 0.01);
}

TEST(ProcessorProcessTest, TransportReachesThePlugIn)
{
    ProcessorHost host(&makeRecorder);
    host.context.tempo = 97.0;
    // A position above 32 bits shows what happens on overflow: the plug-in's field keeps the low
    // half, so 2^32 + 10 becomes 10.
    host.context.projectTimeSamples = (int64{1} << 32) + 10;
    host.process(16);
    EXPECT_EQ(recorder(host).m_hostInfo.tempoBpm, 97.0);
    EXPECT_EQ(recorder(host).m_hostInfo.samplePosition, 10u) << "the low 32 bits";
}

TEST(ProcessorProcessTest, MetersReportTheirValueAfterBlockRendering)
{
    ProcessorHost host(&makeRecorder);
    host.process(16);
    // The level control is not reported, just the meter, and with a single point per block. Its
    // value 0.25 is meterLevel itself.
    ASSERT_EQ(host.outputChanges.getParameterCount(), 1);
    EXPECT_EQ(host.outputChanges.getParameterData(0)->getPointCount(), 1);
    EXPECT_EQ(korvane::test::lastValues(host.outputChanges),
              (std::map<ParamID, double>{{1u, 0.25}}));
}

TEST(ProcessorProcessTest, FlushesDenormalsOnlyWhileProcessing)
{
    ProcessorHost host(&makeRecorder);
    const unsigned before = _mm_getcsr();
    host.process(16);
    // 0x8000 is flush-to-zero and 0x0040 denormals-are-zero; both must be set during rendering.
    // The register belongs to the thread and the host's code runs on it too, so it must be back to
    // its old value after process().
    EXPECT_EQ(recorder(host).mxcsrDuringRender & 0x8040u, 0x8040u);
    EXPECT_EQ(_mm_getcsr(), before);
}

TEST(ProcessorProcessTest, EffectBypassPassesInputThrough)
{
    ProcessorHost host(&makeEffect);
    std::vector<float> inL(64), inR(64);
    for (int i = 0; i < 64; ++i)
    {
        // The right channel is the negated left one, so swapped channels would be noticed.
        inL[static_cast<size_t>(i)] = 0.01f * static_cast<float>(i);
        inR[static_cast<size_t>(i)] = -0.01f * static_cast<float>(i);
    }
    float* inPointers[2] = {inL.data(), inR.data()};
    float* outPointers[2] = {host.left.data(), host.right.data()};
    AudioBusBuffers in{}, out{};
    in.numChannels = out.numChannels = 2;
    in.channelBuffers32 = inPointers;
    out.channelBuffers32 = outPointers;
    // The block is set up by hand because this test needs its own input buffers.
    ProcessData data{};
    data.numSamples = 64;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    korvane::test::HostParameterChanges changes;
    data.inputParameterChanges = &changes;

    ASSERT_EQ(host.processor->process(data), kResultOk);
    // Sample 10 is 0.1 going in and 0.05 coming out.
    EXPECT_FLOAT_EQ(host.left[10], 0.05f) << "the effect halves its input";
    changes.add(2056, {{0, 1.0}});
    // Bypass holds from the start of the very block that brings the change, and the samples must
    // match exactly, without the effect's gain.
    ASSERT_EQ(host.processor->process(data), kResultOk);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ(host.left[static_cast<size_t>(i)], inL[static_cast<size_t>(i)]);
        ASSERT_EQ(host.right[static_cast<size_t>(i)], inR[static_cast<size_t>(i)]);
    }
}

TEST(ProcessorProcessTest, MissingBuffersRenderNothing)
{
    ProcessorHost host;
    ProcessData data{};
    // The block has a length but no buses, events or changes, so each of those pointers is null.
    // That is a valid call and must not be treated as an error.
    data.numSamples = 64;
    EXPECT_EQ(host.processor->process(data), kResultOk);
}

TEST(ProcessorProcessTest, ProcessAllocatesNothing)
{
    ProcessorHost host;
    // Runs the synth for a while first, so that one-time set-up work does not count.
    host.render(4800);
    host.events.noteOn(3, 60, 0.7f);
    host.changes.add(25, {{0, 0.3}});
    host.changes.add(2048, {{0, 0.7}});
    host.changes.add(26, {{5, 0.9}});
    // Created after the events and changes are queued: filling those lists may allocate, and just
    // the allocations of the two process() calls are to be measured. The first block carries a
    // note, two control changes and a bend; the second has no new changes.
    AllocationCounter counter;
    host.process(256);
    host.process(256);
    EXPECT_EQ(counter.count(), 0u);
}

// ---- Factory -----------------------------------------------------------------------------

TEST(ProcessorFactoryTest, DescribesOneInstrumentClass)
{
    // owned() takes over the reference that the factory function returns, without adding another,
    // so the factory is released at the end of the test.
    IPtr<PluginFactory> factory = owned(Deva2DEV3::createKorvaneFactory());
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "TALVERIN");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 1);
    PClassInfo2 c{};
    ASSERT_EQ(factory->getClassInfo2(0, &c), kResultOk);
    EXPECT_STREQ(c.category, "Audio Module Class");
    EXPECT_STREQ(c.name, "Korvane");
    EXPECT_STREQ(c.subCategories, "Instrument|Synth");
    EXPECT_STREQ(c.version, "1.0.0.0");
    EXPECT_STREQ(c.sdkVersion, "VST 3.6.6");
    EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
    EXPECT_TRUE(Deva2DEV3::kProcessorClassId == FUID::fromTUID(c.cid));

    // createInstance() hands back a counted reference, which the last release() in this test gives
    // up.
    IComponent* component = nullptr;
    ASSERT_EQ(factory->createInstance(c.cid, IComponent::iid, reinterpret_cast<void**>(&component)),
              kResultOk);
    ASSERT_NE(component, nullptr);
    const auto* processor = dynamic_cast<Deva2DEV3::Processor*>(component);
    ASSERT_NE(processor, nullptr);
    EXPECT_NE(dynamic_cast<CQuorSynth*>(processor->plugIn()), nullptr) << "it hosts the synth";
    IEditController* controller = nullptr;
    // A successful queryInterface() adds a reference of its own, so the controller pointer needs a
    // separate release() although it leads to the same object.
    EXPECT_EQ(
        component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)),
        kResultOk);
    ASSERT_NE(controller, nullptr) << "one object is both component and controller";
    controller->release();
    component->release();
}

} // namespace
