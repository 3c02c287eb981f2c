/*
 * Runs the audio thread's side of a host call: it turns parameter changes, transport, events and
 * buffers into calls on the plug-in, and sends values back as output changes. process first takes
 * what the UI thread posted, then the host's changes, then the transport, and after that either
 * copies its input (bypass) or renders. Rendering goes frame by frame through processPerFrame or
 * as one block, depending on the plug-in. Controls the plug-in rewrote and meter levels are
 * reported after rendering. Atomic flags shared with the UI thread carry news of changed values in
 * both directions.
 */
#include "frame/vst3/Processor.h"

#include "frame/vst3/CVSTMidiEventList.h"
#include "frame/vst3/CVSTParamUpdateQueue.h"
#include "frame/vst3/FastMath.h"
#include "frame/vst3/HostCall.h"
#include "frame/vst3/ScopedNoDenormals.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace Deva2DEV3
{

namespace
{
constexpr int kButtonControlBase = 50; // onControlChanged numbers of the three buttons
constexpr char16 kRawMidiTag[] = u"MARLIXMIDI";

uint8_t midiByte(ParamValue v)
{
    return static_cast<uint8_t>(CVSTMidiEventList::midiLevel(static_cast<float>(v)));
}
} // namespace

float Processor::hostToLinear(const CControlSpec& d, ParamValue v) const
{
    if (d.logTaper)
        return static_cast<float>(std::log10(9.0 * v + 1.0));
    if (d.voltOctaveTaper && (d.dataType == dataFloat || d.dataType == dataDouble))
    {
        const float lo = d.minValue, hi = d.maxValue;
        // Goes up from the minimum in octaves, then expresses the result as a fraction of the
        // range. From 20 to 20480 is ten octaves: 0.5 gives 20 * 2^5 = 640, and (640 - 20) / 20460
        // is about 0.03.
        return (lo * fastPow2(static_cast<float>(v) * fastLog2(hi / lo)) - lo) / (hi - lo);
    }
    return static_cast<float>(v);
}

// Takes a normalized value in [0, 1], already limited by applyParameterChanges. Ids the frame does
// not know are ignored.
void Processor::applyFrameParameter(ParamID id, ParamValue v)
{
    switch (id)
    {
    case kButton1Id:
    case kButton2Id:
    case kButton3Id:
        // Relies on the three button ids being consecutive: they become control numbers 50, 51 and
        // 52.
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
        // The two halves of the bend range differ in size. 0 gives exactly -8192, 0.5 gives 0 and
        // 1 gives 8191; without the special case the lowest position would stop at -8191.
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
        // The pedal is a switch here: 0.5 still counts as up, anything above it as down.
        m_plugIn->onMidiMessage(0, 64, v > 0.5 ? 127 : 0, 0);
        break;
    case kChannelPressureId:
        m_plugIn->onMidiMessage(0, 0xD0, midiByte(v), 0);
        break;
    case kAllNotesOffId:
        m_plugIn->onNoteOff(0, 0, 0, true);
        break;
    case kBypassId:
        // Any value other than 0 turns bypass on, the same rule noteHostEdit follows on the UI
        // thread.
        m_bypass.store(v != 0.0, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

// Applies the host's changes for one block, with the plug-in told where the batch begins and ends.
// A control takes the value of the last point as its setting; where queues are in use, the points
// before it reach the plug-in through the attached update queue.
void Processor::applyParameterChanges(IParameterChanges* changes, int32 numSamples)
{
    if (!changes)
        return;
    const int32 count = changes->getParameterCount();
    m_plugIn->beginControlBatch();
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
        // Points are in time order, so the last one is the value the parameter has at the end of
        // the block. A failed read or a value that is not finite drops this parameter's change and
        // leaves the others.
        if (q->getPoint(n - 1, offset, v) != kResultOk || !std::isfinite(v))
            continue;
        v = std::clamp(v, 0.0, 1.0);
        // Ids below the control count are control positions. The rest belong to the frame's own
        // parameters.
        const CControlSpec* d = id < m_plugIn->m_controlCount ? m_plugIn->controlAt(id) : nullptr;
        if (!d)
        {
            applyFrameParameter(id, v);
            continue;
        }
        const float linear = hostToLinear(*d, v);
        if (m_useQueues && id < m_paramQueues.size() && m_paramQueues[id])
        {
            // The queue is prepared with this block's host data before the plug-in can see it.
            // That data lasts for this call, which is why process detaches the queues at the start
            // of the next block.
            m_paramQueues[id]->prepare(numSamples, q, n);
            m_plugIn->attachUpdateQueue(id, m_paramQueues[id].get());
        }
        m_plugIn->setNormalized(id, false, linear);
    }
    m_plugIn->endControlBatch();
}

void Processor::sendTransport(HostInfo& info)
{
    FrameworkMessage msg;
    // Points at the caller's record, which lives on the stack of process, so the address means
    // nothing once the block is over.
    msg.data = &info;
    msg.recordCount = -1;
    m_plugIn->onFrameworkMessage(kTransportUpdate, &msg);
}

void Processor::reportRewrittenControls(IParameterChanges* out)
{
    // The plug-in changed its controls itself (a preset load), or the UI thread changed some
    // the host did not set (a program): the host hears of each value from this block, as of
    // any change a processor makes, and shows it.
    const bool rewritten = m_plugIn->m_controlsRewritten;
    // The plain load comes first so that an ordinary block costs one read. The exchange then takes
    // the notice, so each one is reported once.
    const bool owed = m_reportOwed.load(std::memory_order_acquire) &&
                      m_reportOwed.exchange(false, std::memory_order_acq_rel);
    if (!rewritten && !owed)
        return;
    if (rewritten)
    {
        m_plugIn->republishRewrittenControls();
        // The controller takes the values on the UI thread. Some hosts keep their own copy of
        // every value and let output changes pass it by: the restart makes them read again.
        m_controllerBehind.store(true, std::memory_order_release);
        m_restartOwed.store(true, std::memory_order_release);
    }
    // Tested after the flags are set, so a host that offers no output changes still gets its
    // restart.
    if (!out)
        return;
    for (uint32_t i = 0; i < m_plugIn->m_controlCount; ++i)
    {
        const CControlSpec* d = m_plugIn->controlAt(i);
        Parameter* p = getParameterObject(i);
        if (!d || !p || d->dataType == dataNone)
            continue;
        int32 index = 0;
        // The Parameter serves just to convert. Its stored value belongs to the UI thread and may
        // still be the old one, so the value comes from the plug-in.
        if (IParamValueQueue* q = out->addParameterData(i, index))
            q->addPoint(0, std::clamp(p->toNormalized(m_plugIn->hostPlain(i)), 0.0, 1.0), index);
    }
}

// Sends each meter's current level. With zero set it sends 0 instead, so the meters fall while a
// bypassed block skips rendering. Meters without a source are left out.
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

// The status comes without a channel, which is passed separately, so the comparisons are exact.
// Messages with a handler of their own do not also reach onMidiMessage; the rest go there if the
// plug-in asked for them and are dropped otherwise.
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
        // Two 7-bit halves, the high one in data2. The bytes 0 and 64 give 64 * 128 = 8192, the
        // centre, so the bend is 0. The largest value, 16383, gives 8191 and exactly 1.0; 0 is set
        // to -1.0 because -8192 / 8191 would fall just below it.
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
                           CVSTMidiEventList::midiLevel(e.noteOn.velocity));
        break;
    case Event::kNoteOffEvent:
        m_plugIn->onNoteOff(static_cast<uint32_t>(e.noteOff.channel),
                            static_cast<uint32_t>(e.noteOff.pitch),
                            CVSTMidiEventList::midiLevel(e.noteOff.velocity), false);
        break;
    case Event::kPolyPressureEvent:
        m_plugIn->onMidiMessage(
            static_cast<uint8_t>(e.polyPressure.channel), 0xA0,
            static_cast<uint8_t>(e.polyPressure.pitch),
            static_cast<uint8_t>(CVSTMidiEventList::midiLevel(e.polyPressure.pressure)));
        break;
    case Event::kChordEvent:
    {
        // The tag is the text up to its terminator: textLen carries the message's second byte.
        const TChar* text = e.chord.text;
        std::size_t i = 0;
        // The array's size counts its terminator, so a full match stops with i at size - 1 and a
        // zero in the text at that place. A shorter text stops earlier and a longer one has no
        // zero there; both are ignored.
        while (text && i < std::size(kRawMidiTag) && text[i] == kRawMidiTag[i] && text[i] != 0)
            ++i;
        if (!text || i != std::size(kRawMidiTag) - 1 || text[i] != 0)
            break;
        // The chord's fields carry the message: root is the channel, bassNote the status, mask the
        // first data byte and textLen the second.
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
    Event event{};

    // A synth gets no input, so its input frames stay at the zeros they are set to below.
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
            // The second channel is filled for a stereo side input alone; otherwise it is silent.
            auxFrame[1] = data.inputs[1].numChannels == 2 ? side[1][s] : 0.0f;
            aux.active = true;
            aux.numChannels = static_cast<uint32_t>(data.inputs[1].numChannels);
            aux.frame = auxFrame;
            m_plugIn->onAuxInputFrame(&aux);
        }
        // Events due at this frame are delivered before it is rendered, so a note starts on its
        // own sample. The loop takes several events that share one position.
        while (m_midiEventList && m_midiEventList->takeDue(static_cast<uint32_t>(s), event))
            dispatchEvent(event);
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
            // process has already sent the position of the first frame, so this announces the next
            // one: a block starting at 48000 sends 48001 after its first frame. The time is worked
            // out from the position each time, so rounding does not build up.
            ++info.samplePosition;
            info.timeSeconds =
                static_cast<double>(info.samplePosition) * (1.0 / m_plugIn->m_sampleRate);
            sendTransport(info);
        }
    }
    reportRewrittenControls(data.outputParameterChanges);
    reportMeters(data.outputParameterChanges, false);
    return kResultOk;
}

// Order matters up to rendering: values posted by the UI thread, stale queues detached, this
// block's changes, then transport and events. A host change for the same control thus wins over an
// older restored value.
tresult PLUGIN_API Processor::process(ProcessData& data)
try
{
    if (!m_plugIn)
        return kResultFalse;
    ScopedNoDenormals noDenormals;

    // What the UI thread restored since the last block comes first; the host's changes of this
    // block then apply on top of it.
    m_plugIn->applyPostedControls();
    // A queue attached in an earlier block points at host data that is gone.
    m_plugIn->detachUpdateQueues();

    SpeakerArrangement arrangement = 0;
    getBusArrangement(kOutput, 0, arrangement);
    const int32 numChannels = SpeakerArr::getChannelCount(arrangement);
    const bool isSynth = m_plugIn->m_isSynth;
    // A synth may come without inputs, an effect may not. A negative sample count is turned away
    // here too, because later steps convert it to an unsigned size.
    if ((!isSynth && (!data.inputs || data.numInputs < 1)) || !data.outputs ||
        data.numOutputs < 1 || !data.outputs[0].channelBuffers32 || data.numSamples < 0)
    {
        // A call without buffers is how a host hands over parameter changes while the
        // transport stands (a bypass set before a save): they apply, nothing renders.
        applyParameterChanges(data.inputParameterChanges, 0);
        return kResultOk;
    }
    applyParameterChanges(data.inputParameterChanges, data.numSamples);

    HostInfo info;
    const bool haveInfo = data.processContext != nullptr;
    if (haveInfo)
    {
        const ProcessContext& context = *data.processContext;
        info.samplePosition = static_cast<uint32_t>(context.projectTimeSamples);
        info.timeSeconds =
            static_cast<double>(info.samplePosition) * (1.0 / m_plugIn->m_sampleRate);
        // A tempo the host does not vouch for, or that is no positive number, would reach
        // the LFO rates: the last good one stays.
        const bool tempoUsable = (context.state & ProcessContext::kTempoValid) != 0 &&
                                 std::isfinite(context.tempo) && context.tempo > 0.0;
        // Falls back on the tempo in the plug-in's own host record when the host's cannot be used.
        info.tempoBpm = tempoUsable ? context.tempo : m_plugIn->m_hostInfo.tempoBpm;
        info.timeSigNumerator = static_cast<float>(context.timeSigNumerator);
        info.timeSigDenominator = static_cast<uint32_t>(context.timeSigDenominator);
        sendTransport(info);
    }

    // Parameters and transport were handled above, so the plug-in is up to date when bypass ends.
    // Synths have no input to pass through and go on rendering.
    if (!isSynth && m_bypass.load(std::memory_order_relaxed))
    {
        const int32 channels =
            std::min({numChannels, 2, data.inputs[0].numChannels, data.outputs[0].numChannels});
        for (int32 c = 0; c < channels; ++c)
        {
            const float* from = data.inputs[0].channelBuffers32[c];
            float* to = data.outputs[0].channelBuffers32[c];
            // memmove because the host's input and output buffers may overlap; a channel processed
            // in place needs no copy.
            if (from && to && from != to)
                std::memmove(to, from, static_cast<std::size_t>(data.numSamples) * sizeof(float));
        }
        reportMeters(data.outputParameterChanges, true);
        return kResultOk;
    }

    // Before either way of rendering, since both take their events from this list.
    if (m_midiEventList)
        m_midiEventList->setHostEvents(data.inputEvents, data.numSamples);

    if (!m_plugIn->m_renderInBlocks)
    {
        processPerFrame(data, numChannels, info, haveInfo);
        // The host's list lives only for this call.
        if (m_midiEventList)
            m_midiEventList->setHostEvents(nullptr, 0);
        return kResultOk;
    }

    // In block mode the side input is handed over once, as the host's buffers, where
    // processPerFrame passes one frame at a time.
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
    // The silent buffers hold as many zeros as setupProcessing gave them. If that is 512, a block
    // of 512 samples gets them and one of 1024 gets null pointers, since the plug-in would
    // otherwise read past their end. renderBlock therefore has to accept null inputs from a synth.
    float** inputs =
        isSynth ? (static_cast<std::size_t>(data.numSamples) <= m_silence[0].size() ? m_silentInputs
                                                                                    : noInputs)
                : data.inputs[0].channelBuffers32;
    const int32 channels = std::min(numChannels, data.outputs[0].numChannels);
    m_plugIn->renderBlock(inputs, data.outputs[0].channelBuffers32,
                          static_cast<uint32_t>(std::max(channels, 0)),
                          static_cast<uint32_t>(data.numSamples));
    // As in the frame path, the list lets go of the host's events before the call returns.
    if (m_midiEventList)
        m_midiEventList->setHostEvents(nullptr, 0);
    reportRewrittenControls(data.outputParameterChanges);
    reportMeters(data.outputParameterChanges, false);
    return kResultOk;
}
catch (...)
{
    return hostCallFailure();
}

} // namespace Deva2DEV3
