#include "frame/vst3/Processor.h"

#include "frame/IParamUpdateQueue.h"
#include "frame/vst3/CVSTMidiEventList.h"
#include "frame/vst3/CVSTParamUpdateQueue.h"
#include "frame/vst3/FastMath.h"
#include "frame/vst3/LogParameter.h"
#include "frame/vst3/PeakParameter.h"
#include "frame/vst3/ScopedNoDenormals.h"
#include "frame/vst3/VoltOctaveParameter.h"
#include "synth/CQuorSynth.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace Deva2DEV3
{
using Steinberg::Vst::Deva2DEV3::LogParameter;
using Steinberg::Vst::Deva2DEV3::PeakParameter;
using Steinberg::Vst::Deva2DEV3::VoltOctaveParameter;

namespace
{
constexpr int32 kUnitZero = 0;
constexpr UnitID kRootUnit = 1;        // "RootUnit"
constexpr int kButtonControlBase = 50; // onControlChanged numbers of the three buttons
constexpr double kSqrt2 = 1.41421356;
constexpr double kSqrt2Short = 1.414; // the program change's second divisor, as it stands
constexpr double kMidiScale = 127.0;
constexpr char16 kRawMidiTag[] = u"MARLIXMIDI";

// 8-bit descriptor text to the host's 16-bit text, character by character.
void toString128(const char* text, String128 out)
{
    std::size_t i = 0;
    for (; text && text[i] != '\0' && i < 127; ++i)
        out[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

struct Text128
{
    explicit Text128(const char* text) { toString128(text, value); }
    String128 value;
};

uint8_t midiByte(ParamValue v)
{
    return static_cast<uint8_t>(static_cast<double>(static_cast<float>(v)) * kMidiScale);
}

CPlugIn* makeQuorSynth()
{
    return new CQuorSynth;
}

// Stream values that hold no number are not stored: the control keeps what it has.
bool storable(double v)
{
    return std::isfinite(v);
}
} // namespace

Processor::Processor() : Processor(&makeQuorSynth) {}

Processor::Processor(CPlugIn* (*makePlugIn)()) : m_makePlugIn(makePlugIn)
{
    createPlugIn();
}

Processor::~Processor()
{
    delete m_plugIn;
}

FUnknown* Processor::createInstance(void*)
{
    return static_cast<IAudioProcessor*>(new Processor);
}

void Processor::createPlugIn()
{
    if (m_plugIn)
        return;
    m_plugIn = m_makePlugIn ? m_makePlugIn() : makeQuorSynth();
    m_plugIn->onCreated();
    m_latency = static_cast<int>(m_plugIn->m_latencySamples);
    m_auxInputEnabled = m_plugIn->m_wantsAuxInput != 0;
    m_useQueues = m_plugIn->m_sampleAccurate != 0;
    m_granularity = m_plugIn->m_automationGranularity;
    m_bypass = false;
}

// ---- Lifecycle ---------------------------------------------------------------------------

tresult PLUGIN_API Processor::initialize(FUnknown* context)
{
    const tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk)
        return result;
    createPlugIn();
    m_useQueues = m_plugIn->m_sampleAccurate != 0;
    m_granularity = m_plugIn->m_automationGranularity;

    addAudioOutput(STR16("Audio Output"), SpeakerArr::kStereo);
    if (!m_plugIn->m_isSynth)
    {
        addAudioInput(STR16("AudioInput"), SpeakerArr::kStereo);
        if (m_auxInputEnabled)
            addAudioInput(STR16("AuxInput"), SpeakerArr::kStereo, kAux);
    }
    addEventInput(STR16("Event Input"), 16);

    m_midiEventList = std::make_unique<CVSTMidiEventList>(m_plugIn);
    FrameworkMessage msg;
    msg.midiEvents = m_midiEventList.get();
    m_plugIn->onFrameworkMessage(kMidiEventList, &msg);

    if (m_useQueues)
        m_paramQueues.resize(m_plugIn->m_controlCount);
    publishParameters();
    return result;
}

tresult PLUGIN_API Processor::terminate()
{
    if (m_plugIn && m_plugIn->m_controlsByIndex)
        for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
            if (m_plugIn->m_controlsByIndex[i])
                m_plugIn->m_controlsByIndex[i]->updateQueue = nullptr;
    m_paramQueues.clear();
    if (m_plugIn)
    {
        FrameworkMessage msg; // the list is going away: the plug-in must not keep it
        m_plugIn->onFrameworkMessage(kMidiEventList, &msg);
    }
    m_midiEventList.reset();
    m_meterParamIds.clear();
    m_units.clear();
    m_presetsParameter = nullptr;
    return SingleComponentEffect::terminate();
}

// ---- Publication -------------------------------------------------------------------------

void Processor::publishControl(uint32_t position, const CControlSpec& d)
{
    const Text128 title(d.displayName.c_str());
    const Text128 units(d.units.c_str());
    switch (d.kind)
    {
    case kindControl:
    case kindSwitch:
    case kindControlAlt:
    case kindControlAlt2:
        break;
    case kindMeter:
    {
        auto* meter = new PeakParameter(ParameterInfo::kIsReadOnly, position, title.value);
        meter->setNormalized(0.0);
        parameters.addParameter(meter);
        m_meterParamIds.push_back(position);
        return;
    }
    default:
        return;
    }

    const double current = m_plugIn->getPlain(position);
    const int32 precision = d.dataType == dataInt ? 0 : static_cast<int32>(d.precision);
    Parameter* p = nullptr;
    if (d.dataType == dataUInt)
    {
        auto* list = new StringListParameter(title.value, position, nullptr,
                                             ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                                             kUnitZero);
        const std::string items = d.enumList.c_str();
        std::size_t start = 0;
        while (start <= items.size() && !items.empty())
        {
            const std::size_t comma = std::min(items.find(',', start), items.size());
            std::string item = items.substr(start, comma - start);
            if (item == "SWITCH_OFF")
                item = "OFF";
            else if (item == "SWITCH_ON")
                item = "ON";
            list->appendString(Text128(item.c_str()).value);
            start = comma + 1;
        }
        p = list;
    }
    else if (d.logTaper)
    {
        p = new LogParameter(title.value, position, units.value, 0, ParameterInfo::kCanAutomate,
                             d.minValue, d.maxValue, current, kUnitZero);
    }
    else if (d.voltOctaveTaper)
    {
        p = new VoltOctaveParameter(title.value, position, units.value, 0,
                                    ParameterInfo::kCanAutomate, d.minValue, d.maxValue, current,
                                    kUnitZero);
    }
    else
    {
        p = new RangeParameter(title.value, position, units.value, d.minValue, d.maxValue, current,
                               0, ParameterInfo::kCanAutomate, kUnitZero);
    }
    if (d.dataType != dataUInt)
        p->setPrecision(precision);
    parameters.addParameter(p);
}

void Processor::publishParameters()
{
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        if (!d)
            continue;
        publishControl(i, *d);
        if (m_useQueues)
            m_paramQueues[i] = std::make_unique<CVSTParamUpdateQueue>(&m_granularity);
    }

    const auto addRange = [&](const char* title, ParamID id, double defaultPlain, int32 precision,
                              int32 flags = ParameterInfo::kCanAutomate)
    {
        auto* p = new RangeParameter(Text128(title).value, id, nullptr, 0.0, 1.0, defaultPlain, 0,
                                     flags, kUnitZero);
        if (precision >= 0)
            p->setPrecision(precision);
        parameters.addParameter(p);
    };
    addRange("VectorJoystick X", kJoystickXId, 0.5, 2);
    addRange("VectorJoystick Y", kJoystickYId, 0.5, 2);
    const ParamID buttonIds[CPlugIn::kButtonCount] = {kButton1Id, kButton2Id, kButton3Id};
    for (int b = 0; b < CPlugIn::kButtonCount; ++b)
        if (!m_plugIn->m_buttonNames[b].empty())
            addRange(m_plugIn->m_buttonNames[b].c_str(), buttonIds[b], 0.0, 0);
    addRange("Bypass", kBypassId, 0.0, -1, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    addRange("PitchBend", kPitchBendId, 0.0, 1);
    addRange("MIDI Vol", kMidiVolumeId, 0.0, 1);
    addRange("MIDI Pan", kMidiPanId, 0.0, 1);
    addRange("MIDI Mod Wheel", kModWheelId, 0.0, 1);
    addRange("MIDI Expression", kMidiExpressionId, 0.0, 1);
    addRange("MIDI Channel Pressure", kChannelPressureId, 0.0, 1);
    addRange("MIDI Sustain Pedal", kSustainPedalId, 0.0, 1);
    addRange("All Notes Off", kAllNotesOffId, 0.0, 1);

    const bool hasPrograms =
        std::any_of(std::begin(m_plugIn->m_presetNames), std::end(m_plugIn->m_presetNames),
                    [](const std::string& name) { return !name.empty(); });

    // Hosts read the program list from unit 0, the root of the tree.
    m_units.push_back(owned(new Unit(Text128("RootUnit").value, kRootUnit, kRootUnitId)));
    if (!hasPrograms)
        return;
    m_units.push_back(
        owned(new Unit(Text128("PresetsUnit").value, kRootUnitId, kNoParentUnitId, kPresetsId)));
    m_presetsParameter = new StringListParameter(
        Text128("Factory Presets").value, kPresetsId, nullptr,
        ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, kUnitZero);
    for (const std::string& name : m_plugIn->m_presetNames)
        if (!name.empty())
            m_presetsParameter->appendString(Text128(name.c_str()).value);
    parameters.addParameter(m_presetsParameter);
}

// ---- Buses and set-up --------------------------------------------------------------------

tresult PLUGIN_API Processor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts)
{
    if (!m_plugIn)
        return kResultFalse;
    if (m_plugIn->m_isSynth)
    {
        if (numIns == 0 && numOuts == 1 && outputs && outputs[0] == SpeakerArr::kStereo)
            return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
        return kResultFalse;
    }
    if (numIns == 1 && numOuts == 1 && inputs && outputs && inputs[0] == outputs[0])
        return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
    return kResultFalse;
}

tresult PLUGIN_API Processor::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Processor::setupProcessing(ProcessSetup& setup)
{
    createPlugIn();
    m_plugIn->m_sampleRate = static_cast<int>(setup.sampleRate);
    m_plugIn->prepareToRender();
    const tresult result = SingleComponentEffect::setupProcessing(setup);
    if (result == kResultOk)
    {
        // Sized here, never during processing; each processor owns its own.
        const auto frames = static_cast<std::size_t>(std::max<int32>(setup.maxSamplesPerBlock, 1));
        for (int c = 0; c < 2; ++c)
        {
            m_silence[c].assign(frames, 0.0f);
            m_silentInputs[c] = m_silence[c].data();
        }
    }
    return result;
}

tresult PLUGIN_API Processor::setActive(TBool state)
{
    createPlugIn();
    if (state)
    {
        m_plugIn->m_sampleRate = static_cast<int>(processSetup.sampleRate);
        m_plugIn->prepareToRender();
    }
    SingleComponentEffect::setActive(state);
    return kResultOk;
}

uint32 PLUGIN_API Processor::getTailSamples()
{
    if (!m_plugIn)
        return 0;
    if (m_plugIn->m_infiniteTail == 1)
        return kInfiniteTail;
    return static_cast<uint32>(m_plugIn->m_tailTimeMs / 1000.0 * processSetup.sampleRate);
}

uint32 PLUGIN_API Processor::getLatencySamples()
{
    return static_cast<uint32>(m_latency);
}

// ---- Processing --------------------------------------------------------------------------

float Processor::hostToLinear(const CControlSpec& d, ParamValue v) const
{
    if (d.logTaper)
        return static_cast<float>(std::log10(9.0 * v + 1.0));
    if (d.voltOctaveTaper && (d.dataType == dataFloat || d.dataType == dataDouble))
    {
        const float lo = d.minValue, hi = d.maxValue;
        return (lo * fastPow2(static_cast<float>(v) * fastLog2(hi / lo)) - lo) / (hi - lo);
    }
    return static_cast<float>(v);
}

void Processor::applyFrameParameter(ParamID id, ParamValue v)
{
    switch (id)
    {
    case kButton1Id:
    case kButton2Id:
    case kButton3Id:
        m_plugIn->onControlChanged(kButtonControlBase + static_cast<int>(id - kButton1Id));
        break;
    case kJoystickXId:
        m_plugIn->setJoystickX(true, static_cast<float>(2.0 * v - 1.0));
        break;
    case kJoystickYId:
        m_plugIn->setJoystickY(true, static_cast<float>(2.0 * v - 1.0));
        break;
    case kPitchBendId:
    {
        const double e = 2.0 * v - 1.0;
        const int bend = e == -1.0 ? -8192 : static_cast<int>(e * 8191.0);
        m_plugIn->onPitchBend(0, bend, static_cast<float>(e));
        break;
    }
    case kModWheelId:
        m_plugIn->onModWheel(0, midiByte(v));
        break;
    case kMidiVolumeId:
        m_plugIn->onMidiMessage(0, 7, midiByte(v), 0);
        break;
    case kMidiPanId:
        m_plugIn->onMidiMessage(0, 10, midiByte(v), 0);
        break;
    case kMidiExpressionId:
        m_plugIn->onMidiMessage(0, 11, midiByte(v), 0);
        break;
    case kSustainPedalId:
        m_plugIn->onMidiMessage(0, 64, v > 0.5 ? 127 : 0, 0);
        break;
    case kChannelPressureId:
        m_plugIn->onMidiMessage(0, 0xD0, midiByte(v), 0);
        break;
    case kAllNotesOffId:
        m_plugIn->onNoteOff(0, 0, 0, true);
        break;
    case kBypassId:
        m_bypass = v != 0.0;
        break;
    default:
        break;
    }
}

void Processor::applyParameterChanges(IParameterChanges* changes, int32 numSamples)
{
    if (!changes)
        return;
    const int32 count = changes->getParameterCount();
    for (int32 k = 0; k < count; ++k)
    {
        IParamValueQueue* q = changes->getParameterData(k);
        if (!q)
            continue;
        // A queue without points, like a bypass change, ends nothing: later queues still apply.
        const int32 n = q->getPointCount();
        if (n <= 0)
            continue;
        const ParamID id = q->getParameterId();
        int32 offset = 0;
        ParamValue v = 0.0;
        if (q->getPoint(n - 1, offset, v) != kResultOk || !std::isfinite(v))
            continue;
        v = std::clamp(v, 0.0, 1.0);
        const CControlSpec* d = id < m_plugIn->m_controlCount ? m_plugIn->controlAt(id) : nullptr;
        if (!d)
        {
            applyFrameParameter(id, v);
            continue;
        }
        const float linear = hostToLinear(*d, v);
        auto* descriptor = const_cast<CControlSpec*>(d);
        if (m_useQueues && id < m_paramQueues.size() && m_paramQueues[id])
        {
            m_paramQueues[id]->prepare(numSamples, q, n);
            descriptor->updateQueue = m_paramQueues[id].get();
        }
        m_plugIn->setNormalized(id, false, linear);
    }
}

void Processor::sendTransport(HostInfo& info)
{
    FrameworkMessage msg;
    msg.data = &info;
    msg.recordCount = -1;
    m_plugIn->onFrameworkMessage(kTransportUpdate, &msg);
}

void Processor::reportMeters(IParameterChanges* out, bool zero)
{
    if (!out)
        return;
    for (std::size_t j = 0; j < m_meterParamIds.size(); ++j)
    {
        const CControlSpec* d = m_plugIn->controlAt(m_meterParamIds[j]);
        if (!d || !d->meterSource)
            continue;
        int32 index = 0;
        if (IParamValueQueue* q = out->addParameterData(m_meterParamIds[j], index))
            q->addPoint(static_cast<int32>(j), zero ? 0.0 : static_cast<double>(*d->meterSource),
                        index);
    }
}

void Processor::dispatchRawMidi(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2)
{
    if (status == 0xB0 && data1 == 1)
        m_plugIn->onModWheel(channel, data2);
    else if (status == 0xF8)
        m_plugIn->onMidiClock();
    else if (status == 0xB0 && data1 == 123)
        m_plugIn->onNoteOff(channel, 0, 0, true);
    else if (status == 0xE0)
    {
        const int bend14 = ((data2 & 0x7F) << 7) | (data1 & 0x7F);
        const float normalized = bend14 == 0 ? -1.0f : static_cast<float>(bend14 - 8192) / 8191.0f;
        m_plugIn->onPitchBend(channel, bend14 - 8192, normalized);
    }
    else if (m_plugIn->m_passAllMidi)
        m_plugIn->onMidiMessage(channel, status, data1, data2);
}

void Processor::dispatchEvent(const Event& e)
{
    switch (e.type)
    {
    case Event::kNoteOnEvent:
        m_plugIn->onNoteOn(static_cast<uint32_t>(e.noteOn.channel),
                           static_cast<uint32_t>(e.noteOn.pitch),
                           static_cast<uint32_t>(static_cast<double>(e.noteOn.velocity) * 127.0));
        break;
    case Event::kNoteOffEvent:
        m_plugIn->onNoteOff(
            static_cast<uint32_t>(e.noteOff.channel), static_cast<uint32_t>(e.noteOff.pitch),
            static_cast<uint32_t>(static_cast<double>(e.noteOff.velocity) * 127.0), false);
        break;
    case Event::kPolyPressureEvent:
        m_plugIn->onMidiMessage(static_cast<uint8_t>(e.polyPressure.channel), 0xA0,
                                static_cast<uint8_t>(e.polyPressure.pitch),
                                static_cast<uint8_t>(e.polyPressure.pressure * 127.0));
        break;
    case Event::kChordEvent:
    {
        // The tag is the text up to its terminator: textLen carries the message's second byte.
        const TChar* text = e.chord.text;
        std::size_t i = 0;
        while (text && i < std::size(kRawMidiTag) && text[i] == kRawMidiTag[i] && text[i] != 0)
            ++i;
        if (!text || i != std::size(kRawMidiTag) - 1 || text[i] != 0)
            break;
        dispatchRawMidi(static_cast<uint8_t>(e.chord.root), static_cast<uint8_t>(e.chord.bassNote),
                        static_cast<uint8_t>(e.chord.mask), static_cast<uint8_t>(e.chord.textLen));
        break;
    }
    default:
        break;
    }
}

tresult Processor::processPerFrame(ProcessData& data, int32 numChannels, HostInfo& info,
                                   bool haveInfo)
{
    IEventList* events = data.inputEvents;
    const int32 eventCount = events ? events->getEventCount() : 0;
    int32 eventIndex = 0;
    Event event{};
    bool pending = eventCount > 0 && events->getEvent(0, event) == kResultOk;

    float** in =
        m_plugIn->m_isSynth || data.numInputs < 1 ? nullptr : data.inputs[0].channelBuffers32;
    float** out = data.outputs[0].channelBuffers32;
    const int32 outChannels = std::min(numChannels, data.outputs[0].numChannels);
    const int32 inChannels = in ? std::min(numChannels, data.inputs[0].numChannels) : 0;
    AuxInputFrame aux;
    float auxFrame[2] = {0.0f, 0.0f};
    const bool auxActive = m_auxInputEnabled && data.numInputs > 1 &&
                           data.inputs[1].channelBuffers32 && data.inputs[1].numChannels > 0;

    for (int32 s = 0; s < data.numSamples; ++s)
    {
        if (auxActive)
        {
            float** side = data.inputs[1].channelBuffers32;
            auxFrame[0] = side[0][s];
            auxFrame[1] = data.inputs[1].numChannels == 2 ? side[1][s] : 0.0f;
            aux.active = true;
            aux.numChannels = static_cast<uint32_t>(data.inputs[1].numChannels);
            aux.frame = auxFrame;
            m_plugIn->onAuxInputFrame(&aux);
        }
        while (pending && event.sampleOffset == s)
        {
            dispatchEvent(event);
            pending = ++eventIndex < eventCount && events->getEvent(eventIndex, event) == kResultOk;
        }
        float inFrame[2] = {0.0f, 0.0f};
        float outFrame[2] = {0.0f, 0.0f};
        for (int32 c = 0; c < std::min(inChannels, 2); ++c)
            inFrame[c] = in[c][s];
        m_plugIn->renderFrame(inFrame, outFrame, static_cast<uint32_t>(numChannels),
                              static_cast<uint32_t>(numChannels));
        for (int32 c = 0; c < std::min(outChannels, 2); ++c)
            if (out[c])
                out[c][s] = outFrame[c];
        if (haveInfo)
        {
            ++info.samplePosition;
            info.timeSeconds =
                static_cast<double>(info.samplePosition) * (1.0 / m_plugIn->m_sampleRate);
            sendTransport(info);
        }
    }
    reportMeters(data.outputParameterChanges, false);
    return kResultOk;
}

tresult PLUGIN_API Processor::process(ProcessData& data)
{
    if (!m_plugIn)
        return kResultFalse;
    ScopedNoDenormals noDenormals;

    SpeakerArrangement arrangement = 0;
    getBusArrangement(kOutput, 0, arrangement);
    const int32 numChannels = SpeakerArr::getChannelCount(arrangement);
    const bool isSynth = m_plugIn->m_isSynth;
    if ((!isSynth && (!data.inputs || data.numInputs < 1)) || !data.outputs ||
        data.numOutputs < 1 || !data.outputs[0].channelBuffers32 || data.numSamples < 0)
        return kResultOk;

    // A queue attached in an earlier block points at host data that is gone.
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
        if (CControlSpec* d = m_plugIn->m_controlsByIndex[i])
            d->updateQueue = nullptr;
    applyParameterChanges(data.inputParameterChanges, data.numSamples);

    HostInfo info;
    const bool haveInfo = data.processContext != nullptr;
    if (haveInfo)
    {
        const ProcessContext& context = *data.processContext;
        info.samplePosition = static_cast<uint32_t>(context.projectTimeSamples);
        info.timeSeconds =
            static_cast<double>(info.samplePosition) * (1.0 / m_plugIn->m_sampleRate);
        info.tempoBpm = context.tempo;
        info.timeSigNumerator = static_cast<float>(context.timeSigNumerator);
        info.timeSigDenominator = static_cast<uint32_t>(context.timeSigDenominator);
        sendTransport(info);
    }

    if (!isSynth && m_bypass)
    {
        const int32 channels =
            std::min({numChannels, 2, data.inputs[0].numChannels, data.outputs[0].numChannels});
        for (int32 c = 0; c < channels; ++c)
        {
            const float* from = data.inputs[0].channelBuffers32[c];
            float* to = data.outputs[0].channelBuffers32[c];
            if (from && to && from != to)
                std::memmove(to, from, static_cast<std::size_t>(data.numSamples) * sizeof(float));
        }
        reportMeters(data.outputParameterChanges, true);
        return kResultOk;
    }

    if (m_midiEventList)
        m_midiEventList->setHostEvents(data.inputEvents);

    if (!m_plugIn->m_renderInBlocks)
        return processPerFrame(data, numChannels, info, haveInfo);

    if (m_auxInputEnabled && data.numInputs > 1 && data.inputs[1].channelBuffers32)
    {
        AuxInputFrame aux;
        aux.active = true;
        aux.numChannels = static_cast<uint32_t>(data.inputs[1].numChannels);
        aux.buffers = data.inputs[1].channelBuffers32;
        m_plugIn->onAuxInputFrame(&aux);
    }
    // A block longer than the host promised in its set-up gets no silent input.
    float* noInputs[2] = {nullptr, nullptr};
    float** inputs =
        isSynth ? (static_cast<std::size_t>(data.numSamples) <= m_silence[0].size() ? m_silentInputs
                                                                                    : noInputs)
                : data.inputs[0].channelBuffers32;
    const int32 channels = std::min(numChannels, data.outputs[0].numChannels);
    m_plugIn->renderBlock(inputs, data.outputs[0].channelBuffers32,
                          static_cast<uint32_t>(std::max(channels, 0)),
                          static_cast<uint32_t>(data.numSamples));
    reportMeters(data.outputParameterChanges, false);
    return kResultOk;
}

// ---- State -------------------------------------------------------------------------------

tresult PLUGIN_API Processor::getState(IBStream* state)
{
    if (!m_plugIn || !state)
        return kResultFalse;
    IBStreamer s(state, kLittleEndian);
    if (!s.writeInt64(1))
        return kResultFalse;
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        if (!d)
            continue;
        const float v = m_plugIn->getPlain(i);
        bool ok = true;
        switch (d->dataType)
        {
        case dataInt:
            ok = s.writeInt32(static_cast<int32>(v));
            break;
        case dataFloat:
            ok = s.writeFloat(v);
            break;
        case dataDouble:
            ok = s.writeDouble(static_cast<double>(v));
            break;
        case dataUInt:
            ok = s.writeInt32u(static_cast<uint32>(v));
            break;
        default:
            break;
        }
        if (!ok)
            return kResultFalse;
    }
    float x = 0.0f, y = 0.0f;
    m_plugIn->getJoystick(x, y);
    if (!s.writeInt16(m_bypass ? 1 : 0) || !s.writeFloat(x) || !s.writeFloat(y))
        return kResultFalse;
    return kResultOk;
}

namespace
{
// Reads one control value of the descriptor's type; false when the stream ran out.
bool readControlValue(IBStreamer& s, const CControlSpec& d, double& value, bool& present)
{
    present = true;
    switch (d.dataType)
    {
    case dataInt:
    {
        int32 v = 0;
        if (!s.readInt32(v))
            return false;
        value = v;
        return true;
    }
    case dataFloat:
    {
        float v = 0.0f;
        if (!s.readFloat(v))
            return false;
        value = v;
        return true;
    }
    case dataDouble:
        return s.readDouble(value);
    case dataUInt:
    {
        uint32 v = 0;
        if (!s.readInt32u(v))
            return false;
        value = v;
        return true;
    }
    default:
        present = false;
        return true;
    }
}

// Marks the plug-in's controls as being restored for the lifetime of the object.
class RestoringControls
{
public:
    explicit RestoringControls(CPlugIn& plugIn) : m_plugIn(plugIn)
    {
        m_plugIn.m_restoringControls = true;
    }
    ~RestoringControls() { m_plugIn.m_restoringControls = false; }
    RestoringControls(const RestoringControls&) = delete;
    RestoringControls& operator=(const RestoringControls&) = delete;

private:
    CPlugIn& m_plugIn;
};

// Reads the stream field by field, handing each control value, the bypass flag and each joystick
// axis to its callback; values that hold no number are read but not handed on. False as soon
// as a field cannot be read in full: what was handed on before stays applied.
template <typename OnControl, typename OnBypass, typename OnAxis>
bool readStateStream(IBStream* state, const CPlugIn& plugIn, OnControl onControl, OnBypass onBypass,
                     OnAxis onAxis)
{
    IBStreamer s(state, kLittleEndian);
    int64 joystickFlag = 0;
    if (!s.readInt64(joystickFlag))
        return false;
    for (uint32_t i = 0; i < plugIn.m_controlCount; ++i)
    {
        const CControlSpec* d = plugIn.controlAt(i);
        if (!d)
            continue;
        double value = 0.0;
        bool present = false;
        if (!readControlValue(s, *d, value, present))
            return false;
        if (present && storable(value))
            onControl(i, value);
    }
    int16 bypass = 0;
    if (!s.readInt16(bypass))
        return false;
    onBypass(bypass != 0);
    if (joystickFlag == 0)
        return true;
    for (int axis = 0; axis < 2; ++axis)
    {
        float v = 0.0f;
        if (!s.readFloat(v))
            return false;
        if (storable(v))
            onAxis(axis, v);
    }
    return true;
}

} // namespace

tresult PLUGIN_API Processor::setState(IBStream* state)
{
    if (!m_plugIn || !state)
        return kResultFalse;
    const RestoringControls restoring(*m_plugIn);
    const bool complete = readStateStream(
        state, *m_plugIn,
        [&](uint32_t i, double value) { m_plugIn->setPlain(i, static_cast<float>(value)); },
        [&](bool on) { m_bypass = on; },
        [&](int axis, float v)
        {
            if (axis == 0)
                m_plugIn->setJoystickX(true, v);
            else
                m_plugIn->setJoystickY(true, v);
        });
    return complete ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Processor::setComponentState(IBStream* state)
{
    if (!m_plugIn || !state)
        return kResultFalse;
    // Host parameters are set through their own plain-to-normalized conversion (tapers apply).
    const auto setPlainParameter = [&](ParamID id, double plain)
    {
        if (Parameter* p = parameters.getParameter(id))
            EditController::setParamNormalized(id, p->toNormalized(plain));
    };
    const bool complete = readStateStream(
        state, *m_plugIn,
        [&](uint32_t i, double value) { setPlainParameter(i, static_cast<float>(value)); },
        [&](bool on) { setPlainParameter(kBypassId, on ? 1.0 : 0.0); },
        [&](int axis, float v)
        { setPlainParameter(axis == 0 ? kJoystickXId : kJoystickYId, v * 0.5 + 0.5); });
    if (!complete)
        return kResultFalse;
    applyControlUpdates();
    return kResultOk;
}

// ---- Edit controller ---------------------------------------------------------------------

void Processor::notifyParameterChanged(ParamID id, ParamValue value)
{
    if (!m_plugIn)
        return;
    EditorMessage msg;
    msg.code = parameterChanged;
    msg.value = value;
    msg.parameterId = id;
    m_plugIn->onEditorMessage(&msg);
}

tresult PLUGIN_API Processor::setParamNormalized(ParamID tag, ParamValue value)
{
    const tresult result = EditController::setParamNormalized(tag, value);
    notifyParameterChanged(tag, value);
    if (result == kResultOk && tag == kPresetsId && m_plugIn && m_presetsParameter)
        changeProgram(value);
    return result;
}

void Processor::changeProgram(ParamValue value)
{
    std::optional<RestoringControls> restoring(std::in_place, *m_plugIn);
    const int p = std::clamp(static_cast<int>(m_presetsParameter->toPlain(value)), 0,
                             kFactoryProgramCount - 1);
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        if (!d)
            continue;
        const auto f = static_cast<float>(d->presetValues[p]);
        const float n = (f - d->minValue) / (d->maxValue - d->minValue);
        double h = n;
        if (d->logTaper)
            h = (std::pow(10.0, n) - 1.0) / 9.0;
        else if (d->voltOctaveTaper)
            h = fastLog2(f / d->minValue) / fastLog2(d->maxValue / d->minValue);
        m_plugIn->setNormalized(i, false, n);
        EditController::setParamNormalized(i, h);
        notifyParameterChanged(i, h);
    }
    const double jx = m_plugIn->m_joystickX.presetValues[p];
    const double jy = m_plugIn->m_joystickY.presetValues[p];
    const double x = (jx - jy) / kSqrt2 / kSqrt2Short;
    const double y = (jx + jy) / kSqrt2 / kSqrt2Short;
    m_plugIn->setJoystickX(true, static_cast<float>(x));
    EditController::setParamNormalized(kJoystickXId, x * 0.5 + 0.5);
    notifyParameterChanged(kJoystickXId, x * 0.5 + 0.5);
    m_plugIn->setJoystickY(true, static_cast<float>(y));
    EditController::setParamNormalized(kJoystickYId, y * 0.5 + 0.5);
    notifyParameterChanged(kJoystickYId, y * 0.5 + 0.5);
    restoring.reset();
    if (componentHandler)
        componentHandler->restartComponent(kParamValuesChanged);
    applyControlUpdates();
}

int32 Processor::positionOfControlId(int controlId) const
{
    for (uint32_t m = 0; m < m_plugIn->m_controlCount; ++m)
    {
        const CControlSpec* d = m_plugIn->controlAt(m);
        if (d && static_cast<int>(d->id) == controlId)
            return static_cast<int32>(m);
    }
    return -1;
}

void Processor::applyControlUpdates()
{
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        if (!d)
            continue;
        const ParamValue plain = normalizedParamToPlain(i, getParamNormalized(i));
        ControlUpdate* list = nullptr;
        if (m_plugIn->collectControlUpdates(static_cast<int>(d->id), &list, true,
                                            static_cast<float>(plain)))
        {
            for (ControlUpdate* node = list; node; node = node->next)
            {
                const int32 m = positionOfControlId(node->controlId);
                if (m < 0)
                    continue;
                const ParamValue h = plainParamToNormalized(m, node->value);
                setParamNormalized(m, h);
                performEdit(m, h);
            }
        }
        m_plugIn->releaseControlUpdates(&list);
    }
}

tresult Processor::receiveText(const char8* text)
{
    if (!m_plugIn || !text)
        return kResultOk;
    if (std::strcmp(text, "VSTGUITimerPing") == 0)
    {
        m_editorMessage.code = editorTimerPing;
        m_plugIn->onEditorMessage(&m_editorMessage);
    }
    else if (std::strcmp(text, "RecreateView") == 0)
    {
        m_editorMessage = EditorMessage{};
        m_plugIn->onEditorMessage(&m_editorMessage);
    }
    return kResultOk;
}

// ---- MIDI mapping ------------------------------------------------------------------------

tresult PLUGIN_API Processor::getMidiControllerAssignment(int32 busIndex, int16,
                                                          CtrlNumber midiControllerNumber,
                                                          ParamID& id)
{
    if (!m_plugIn || busIndex != 0)
        return kResultFalse;
    switch (midiControllerNumber)
    {
    case kCtrlModWheel:
        id = kModWheelId;
        return kResultOk;
    case kCtrlVolume:
        id = kMidiVolumeId;
        return kResultOk;
    case kCtrlPan:
        id = kMidiPanId;
        return kResultOk;
    case kCtrlExpression:
        id = kMidiExpressionId;
        return kResultOk;
    case kCtrlSustainOnOff:
        id = kSustainPedalId;
        return kResultOk;
    case kCtrlAllNotesOff:
        id = kAllNotesOffId;
        return kResultOk;
    case kAfterTouch:
        id = kChannelPressureId;
        return kResultOk;
    case kPitchBend:
        id = kPitchBendId;
        return kResultOk;
    default:
        break;
    }
    int32 learned = -1;
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        if (d && d->midiLearn && d->midiController == static_cast<uint32_t>(midiControllerNumber))
            learned = static_cast<int32>(i);
    }
    if (learned < 0)
    {
        id = 0;
        return kResultFalse;
    }
    id = static_cast<ParamID>(learned);
    return kResultOk;
}

// ---- Units and programs ------------------------------------------------------------------

int32 PLUGIN_API Processor::getUnitCount()
{
    return static_cast<int32>(m_units.size());
}

tresult PLUGIN_API Processor::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex < 0 || unitIndex >= getUnitCount())
        return kResultFalse;
    info = m_units[static_cast<std::size_t>(unitIndex)]->getInfo();
    return kResultOk;
}

int32 PLUGIN_API Processor::getProgramListCount()
{
    return m_presetsParameter ? 1 : 0;
}

tresult PLUGIN_API Processor::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex != 0 || !m_presetsParameter)
        return kResultFalse;
    info.id = kPresetsId;
    toString128("Presets", info.name);
    info.programCount = static_cast<int32>(m_presetsParameter->toPlain(1.0)) + 1;
    return kResultOk;
}

tresult PLUGIN_API Processor::getProgramName(ProgramListID listId, int32 programIndex,
                                             String128 name)
{
    if (listId != kPresetsId || !m_presetsParameter || !name || programIndex < 0 ||
        programIndex > static_cast<int32>(m_presetsParameter->toPlain(1.0)))
        return kResultFalse;
    m_presetsParameter->toString(m_presetsParameter->toNormalized(programIndex), name);
    return kResultOk;
}

tresult PLUGIN_API Processor::getProgramInfo(ProgramListID, int32, Steinberg::Vst::CString,
                                             String128)
{
    return kResultFalse;
}
tresult PLUGIN_API Processor::hasProgramPitchNames(ProgramListID, int32)
{
    return kResultFalse;
}
tresult PLUGIN_API Processor::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kResultFalse;
}
UnitID PLUGIN_API Processor::getSelectedUnit()
{
    return m_selectedUnit;
}
tresult PLUGIN_API Processor::selectUnit(UnitID unitId)
{
    m_selectedUnit = unitId;
    return kResultOk;
}
tresult PLUGIN_API Processor::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
    return kResultFalse;
}
tresult PLUGIN_API Processor::setUnitProgramData(int32, int32, IBStream*)
{
    return kResultFalse;
}

} // namespace Deva2DEV3
