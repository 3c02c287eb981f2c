/*
 * Renders a performance offline through the plug-in, block by block, into a WAV writer, and
 * measures peak, RMS and non-finite samples on the way. Settings, overrides and MIDI controllers
 * become one list of parameter changes, while notes and poly pressure become a list of events,
 * both stamped with absolute frames. These lists are built before the plug-in is activated, so
 * unusable input throws first. The render loop then walks each list with a forward-only cursor and
 * hands process the items that fall before the block's end. Edits the controller reports through
 * the component handler enter at the start of the next block.
 */
#include "tools/korvane-render/CRenderer.h"

#include "platform/vst3/host/HostEventList.h"
#include "platform/vst3/host/HostParameterChanges.h"
#include "tools/korvane-render/RenderError.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace korvane::render
{

using namespace Steinberg;

namespace
{

// Anything after this is past every render (kMaxRenderSeconds), and keeps llround in range.
constexpr double kFarFutureSeconds = 1.0e9;

// Rounds to the nearest frame: 0.5 s at 44100 Hz is frame 22050. A negative time gives a negative
// frame, which the render loop moves to the start of the first block.
std::int64_t frameAt(double seconds, int sampleRate)
{
    return std::llround(std::min(seconds, kFarFutureSeconds) * sampleRate);
}

// An event with its frame counted from the start of the render; the event's own sampleOffset stays
// 0 until render knows the block it falls in.
struct TimedEvent
{
    std::int64_t frame;
    Vst::Event event;
};

// Keeps the order of performance.events and does not sort. The cursor in render stops at the first
// event at or past the block's end, so the performance must list its events by ascending time.
std::vector<TimedEvent> noteEvents(const Performance& performance, int sampleRate)
{
    std::vector<TimedEvent> events;
    for (const PerformanceEvent& p : performance.events)
    {
        Vst::Event e{};
        e.busIndex = 0;
        e.ppqPosition = performance.tempo.positionAt(p.seconds).quarters;
        const auto channel = static_cast<int16>(p.channel);
        const auto number = static_cast<int16>(p.number);
        const auto value = static_cast<float>(p.value);
        switch (p.kind)
        {
        case PerformanceEvent::Kind::NoteOn:
            e.type = Vst::Event::kNoteOnEvent;
            // The three event structs order their fields differently, so these initializers cannot
            // be copied from one another. The note id -1 means none in VST 3, which leaves channel
            // and pitch to tie a note-off or a pressure to its note.
            e.noteOn = {channel, number, 0.0f, value, 0, -1};
            break;
        case PerformanceEvent::Kind::NoteOff:
            e.type = Vst::Event::kNoteOffEvent;
            e.noteOff = {channel, number, value, -1, 0.0f};
            break;
        case PerformanceEvent::Kind::PolyPressure:
            e.type = Vst::Event::kPolyPressureEvent;
            e.polyPressure = {channel, number, value, -1};
            break;
        case PerformanceEvent::Kind::Controller:
            continue; // becomes a parameter change through the MIDI mapping
        }
        events.push_back({frameAt(p.seconds, sampleRate), e});
    }
    return events;
}

// The most items of a schedule that fall in one block: what a block's list must hold.
template <typename Timed>
int32 mostInOneBlock(const std::vector<Timed>& schedule, int blockSize)
{
    // Counts items by block index, with negative frames in block 0, just as render places them.
    // With blocks of 512, frames 0, 511 and 512 fall in blocks 0, 0 and 1, so the result is 2. An
    // empty schedule gives 0.
    std::map<std::int64_t, int32> perBlock;
    int32 most = 0;
    for (const Timed& item : schedule)
        most = std::max(most, ++perBlock[std::max<std::int64_t>(item.frame, 0) / blockSize]);
    return most;
}

} // namespace

CRenderer::CRenderer(CPluginInstance& plugin, CComponentHandler& handler)
    : m_plugin(plugin), m_handler(handler)
{
}

std::int64_t CRenderer::lengthInFrames(const Performance& performance,
                                       const RenderSettings& settings)
{
    const double seconds = performance.endSeconds + settings.tailSeconds;
    // Checked before the conversion to frames; a length of exactly kMaxRenderSeconds still passes.
    if (seconds > kMaxRenderSeconds)
        throw RenderError("the performance and its tail last " +
                          std::to_string(static_cast<long long>(seconds)) +
                          " s; korvane-render renders at most " +
                          std::to_string(static_cast<int>(kMaxRenderSeconds)) + " s");
    // Rounds up so a last partial frame is kept: 48000.48 frames become 48001. The minimum of 1
    // keeps the RMS division in render away from zero.
    return std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(seconds * settings.sampleRate)));
}

// Runs the steps of a render that check the input and drops their results, so that length, title
// and value errors surface without activating the plug-in.
void CRenderer::validate(const Performance& performance, const RenderSettings& settings)
{
    lengthInFrames(performance, settings);
    scheduleChanges(performance, settings);
}

std::vector<CRenderer::Change> CRenderer::scheduleChanges(const Performance& performance,
                                                          const RenderSettings& settings)
{
    std::vector<Change> changes;
    // Holds the titles as the plug-in spells them, not as the user typed them, so an override in
    // another letter case still matches the setting it replaces.
    std::set<std::string> overridden;
    for (const auto& [title, value] : settings.overrides)
        overridden.insert(m_plugin.findParameter(title).title);

    for (const ParameterSetting& s : performance.settings)
    {
        const ParameterDescription& p = m_plugin.findParameter(s.title);
        // An overridden setting is dropped whatever its time, or a later one would undo the
        // override made at frame 0. Its title must still exist, but its value is not parsed.
        if (overridden.count(p.title) == 0)
            changes.push_back({frameAt(s.seconds, settings.sampleRate), p.id,
                               m_plugin.normalizedFromText(p, s.value)});
    }
    for (const auto& [title, value] : settings.overrides)
    {
        const ParameterDescription& p = m_plugin.findParameter(title);
        changes.push_back({0, p.id, m_plugin.normalizedFromText(p, value)});
    }

    // MIDI controllers reach the plug-in as the parameters its MIDI mapping names.
    std::map<std::pair<int, int>, std::optional<Vst::ParamID>> mapped;
    for (const PerformanceEvent& e : performance.events)
    {
        if (e.kind != PerformanceEvent::Kind::Controller)
            continue;
        // The plug-in is asked once for each pair of channel and controller number. An empty entry
        // records that there is no mapping, and the events of that pair are then left out.
        auto [it, isNew] = mapped.try_emplace({e.channel, e.number});
        if (isNew && m_plugin.midiMapping() != nullptr)
        {
            Vst::ParamID id = 0;
            if (m_plugin.midiMapping()->getMidiControllerAssignment(
                    0, static_cast<int16>(e.channel), static_cast<Vst::CtrlNumber>(e.number), id) ==
                kResultOk)
                it->second = id;
        }
        // The event's value is passed on unconverted, so it must already be normalized to 0..1.
        if (it->second)
            changes.push_back({frameAt(e.seconds, settings.sampleRate), *it->second, e.value});
    }
    // The cursor in render needs ascending frames. A stable sort keeps the order of insertion
    // within a frame: settings, then overrides, then MIDI controllers, so the controller object
    // ends up with the last of these.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.frame < b.frame; });
    return changes;
}

// Follows the order VST 3 expects: buses and processing setup while the component is inactive,
// then activation, then the start of processing.
void CRenderer::prepare(const RenderSettings& settings)
{
    Vst::IComponent& component = m_plugin.component();
    Vst::IAudioProcessor& processor = m_plugin.processor();

    if (component.getBusCount(Vst::kEvent, Vst::kInput) < 1)
        throw RenderError("the plug-in has no event input: it is not an instrument");
    if (processor.canProcessSampleSize(Vst::kSample32) != kResultOk)
        throw RenderError("the plug-in cannot process 32-bit samples");
    // No inputs and one stereo output, matching the numInputs, numOutputs and two channel buffers
    // that render passes to process.
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    if (processor.setBusArrangements(nullptr, 0, &stereo, 1) != kResultOk)
        throw RenderError("the plug-in refuses a stereo output without inputs");
    component.activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    component.activateBus(Vst::kEvent, Vst::kInput, 0, true);

    Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, settings.blockSize,
                            static_cast<Vst::SampleRate>(settings.sampleRate)};
    if (processor.setupProcessing(setup) != kResultOk)
        throw RenderError("the plug-in refuses to process at " +
                          std::to_string(settings.sampleRate) + " Hz in blocks of " +
                          std::to_string(settings.blockSize));
    if (component.setActive(true) != kResultOk)
        throw RenderError("the plug-in could not be activated");
    // Set only once activation has succeeded, so after an earlier throw stop leaves the plug-in
    // alone.
    m_active = true;
    // Optional for plug-ins: kNotImplemented is a valid answer.
    processor.setProcessing(true);
}

// Undoes prepare in reverse order. A repeated call does nothing, because the flag is cleared.
void CRenderer::stop()
{
    if (!m_active)
        return;
    m_plugin.processor().setProcessing(false);
    m_plugin.component().setActive(false);
    m_active = false;
}

RenderSummary CRenderer::render(const Performance& performance, const RenderSettings& settings,
                                CWavWriter& output, const Progress& progress)
{
    const std::int64_t total = lengthInFrames(performance, settings);
    const std::vector<Change> changes = scheduleChanges(performance, settings);
    const std::vector<TimedEvent> events = noteEvents(performance, settings.sampleRate);

    prepare(settings);
    // Stops the plug-in when render returns and also when process fails or the writer or progress
    // callback throws.
    struct StopGuard
    {
        CRenderer& renderer;
        ~StopGuard() { renderer.stop(); }
    } guard{*this};

    const auto blockSize = static_cast<std::size_t>(settings.blockSize);
    std::vector<float> left(blockSize), right(blockSize);
    float* channels[2] = {left.data(), right.data()};
    Vst::AudioBusBuffers outputBus{};
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = channels;

    // Room for every parameter the plug-in lists or the performance moves; edits the
    // controller reports add one point a parameter.
    std::set<Vst::ParamID> ids;
    for (const ParameterDescription& p : m_plugin.parameters())
        ids.insert(p.id);
    for (const Change& c : changes)
        ids.insert(c.id);
    const auto queues = static_cast<int32>(ids.size());
    // Counts the changes of all parameters together, so it is at least as many as a single queue
    // can receive in one block. The extra point is for controller edits, and gives 1 when nothing
    // is scheduled.
    const int32 points = mostInOneBlock(changes, settings.blockSize) + 1;
    vst3host::HostEventList eventList(mostInOneBlock(events, settings.blockSize));
    vst3host::HostParameterChanges inputChanges(queues, points), outputChanges(queues, points);
    Vst::ProcessContext context{};

    // Filled in once, since the buffers and lists it points to stay in place; inside the loop only
    // their contents, the context and numSamples change.
    Vst::ProcessData data{};
    data.processMode = Vst::kOffline;
    data.symbolicSampleSize = Vst::kSample32;
    data.numInputs = 0;
    data.numOutputs = 1;
    data.outputs = &outputBus;
    data.inputParameterChanges = &inputChanges;
    data.outputParameterChanges = &outputChanges;
    data.inputEvents = &eventList;
    data.processContext = &context;

    Vst::IAudioProcessor& processor = m_plugin.processor();
    Vst::IEditController& controller = m_plugin.controller();
    RenderSummary summary;
    double sumOfSquares = 0.0;
    std::size_t nextChange = 0, nextEvent = 0;

    for (std::int64_t start = 0; start < total; start += settings.blockSize)
    {
        // The last block may be shorter: 1000 frames in blocks of 512 give 512 and then 488.
        const auto frames =
            static_cast<int32>(std::min<std::int64_t>(settings.blockSize, total - start));
        const std::int64_t end = start + frames;
        inputChanges.clear();
        outputChanges.clear();
        eventList.clear();

        // Edits the controller reported since the last block come first, so that settings of
        // this block can override them.
        for (const auto& [id, value] : m_handler.takeEdits())
            inputChanges.add(id, 0, value);
        // Takes the changes before this block's end; those at or past the total length are never
        // sent. In the block starting at 512, a change at frame 700 gets offset 188. Edits the
        // controller reports in answer to setParamNormalized wait in the handler until the next
        // block.
        for (; nextChange < changes.size() && changes[nextChange].frame < end; ++nextChange)
        {
            const Change& c = changes[nextChange];
            const auto offset = static_cast<int32>(std::max<std::int64_t>(0, c.frame - start));
            inputChanges.add(c.id, offset, c.value);
            // Keep the controller's view in step, as a host does while automation plays.
            controller.setParamNormalized(c.id, c.value);
        }
        for (; nextEvent < events.size() && events[nextEvent].frame < end; ++nextEvent)
        {
            Vst::Event e = events[nextEvent].event;
            e.sampleOffset =
                static_cast<int32>(std::max<std::int64_t>(0, events[nextEvent].frame - start));
            eventList.addEvent(e);
        }

        // Taken at the block's first frame, so a tempo or meter change inside a block shows in the
        // context from the next block on.
        const MusicalPosition position =
            performance.tempo.positionAt(static_cast<double>(start) / settings.sampleRate);
        // These flags tell the plug-in which fields below are valid; a field added to the context
        // needs its flag here too.
        context.state =
            Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid |
            Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid |
            Vst::ProcessContext::kBarPositionValid | Vst::ProcessContext::kContTimeValid;
        context.sampleRate = settings.sampleRate;
        context.projectTimeSamples = start;
        context.continousTimeSamples = start;
        context.projectTimeMusic = position.quarters;
        context.barPositionMusic = position.barStartQuarters;
        context.tempo = position.bpm;
        context.timeSigNumerator = position.numerator;
        context.timeSigDenominator = position.denominator;

        // Cleared so that samples the plug-in leaves unwritten are silent and do not repeat the
        // previous block.
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        outputBus.silenceFlags = 0;
        data.numSamples = frames;
        if (processor.process(data) != kResultOk)
            throw RenderError("the plug-in's process call failed at " +
                              std::to_string(static_cast<double>(start) / settings.sampleRate) +
                              " s");

        for (int32 i = 0; i < frames; ++i)
            for (const float* channel : channels)
            {
                const double x = channel[i];
                // One NaN or infinity would spoil the sum for the whole render, so such samples
                // are counted and left out of peak and RMS. They still go to the output unchanged.
                if (!std::isfinite(x))
                {
                    ++summary.nonFinite;
                    continue;
                }
                summary.peak = std::max(summary.peak, std::fabs(x));
                sumOfSquares += x * x;
            }
        output.write(left.data(), right.data(), frames);
        if (progress)
            progress(end, total);
    }

    summary.frames = total;
    summary.seconds = static_cast<double>(total) / settings.sampleRate;
    // Divides by the samples of both channels, so skipped non-finite ones count as zero. A
    // constant 0.5 over 1000 frames sums to 500, and 500 / 2000 = 0.25 has the root 0.5.
    summary.rms = std::sqrt(sumOfSquares / (2.0 * static_cast<double>(total)));
    return summary;
}

} // namespace korvane::render
