/*
 * Plays a time-ordered script of events into a CQuorSynth and reduces its output to one
 * RenderedBlock per block. renderScripted runs the job on a thread it starts and joins. Before
 * each renderBlock call a single cursor hands the events that are due to the event list, to a
 * control's queue or straight to the synth, so an event out of order would arrive late. After the
 * call the block is summarised, the queues are detached and emptied, and the voice's state is
 * compared with the block before.
 */
#include "ScriptedRender.h"

#include "ScriptedAutomationQueue.h"
#include "ScriptedEventList.h"

#include "bench/BenchPatches.h"
#include "frame/vst3/ScopedNoDenormals.h"
#include "support/CQuorSynthProbe.h"
#include "synth/CQuorSynth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
using Kind = ScriptedEvent::Kind;

void sendTempo(CQuorSynth& synth, double bpm)
{
    HostInfo host;
    host.tempoBpm = bpm;
    FrameworkMessage msg;
    msg.data = &host;
    synth.onFrameworkMessage(kTransportUpdate, &msg);
}

// The buffers are as long as the longest block, and only their first frames samples belong to this
// one. The rest still hold the NaN fill and would clear finite if they were read.
RenderedBlock summarise(uint64_t firstFrame, const std::vector<float>& left,
                        const std::vector<float>& right, uint32_t frames)
{
    RenderedBlock b;
    b.firstFrame = firstFrame;
    b.checksum = {frames, korvane::test::floatBitsHash(left.data(), frames),
                  korvane::test::floatBitsHash(right.data(), frames)};
    for (const std::vector<float>* channel : {&left, &right})
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float v = (*channel)[i];
            b.finite = b.finite && std::isfinite(v);
            // For a NaN sample the comparison inside std::max is false and the old peak stays, so
            // finite alone tells of it.
            b.peak = std::max(b.peak, std::fabs(v));
        }
    return b;
}

void renderOnThisThread(const ScriptedRenderSetup& setup, const std::vector<ScriptedEvent>& events,
                        ScriptedRenderResult& result)
{
    // The processor renders with denormals flushed; the output bits depend on it.
    Deva2DEV3::ScopedNoDenormals noDenormals;
    CQuorSynth synth;
    CQuorSynthProbe(synth).useBankFile(korvane::bench::kNoBankFile);
    sendTempo(synth, setup.tempoBpm);
    synth.m_sampleRate = setup.sampleRate;
    synth.prepareToRender();
    if (setup.patch)
        setup.patch(synth);

    ScriptedEventList eventList(synth, setup.eventsTellNextFrame);
    FrameworkMessage listMessage;
    listMessage.midiEvents = &eventList;
    synth.onFrameworkMessage(kMidiEventList, &listMessage);
    // Filled completely before the loop: the synth is given pointers to the elements, and growing
    // the vector later would move them.
    std::vector<ScriptedAutomationQueue> queues;
    for (uint32_t position = 0; position < synth.m_controlCount; ++position)
        queues.emplace_back(position);

    const uint32_t longest = *std::max_element(setup.blockSizes.begin(), setup.blockSizes.end());
    std::vector<float> left(longest), right(longest);
    float* outputs[2] = {left.data(), right.data()};
    std::size_t next = 0;
    bool sounded = false, stopped = false;
    for (uint64_t start = 0, block = 0; start < setup.frames; ++block)
    {
        // The last block is cut to what is left: 100 frames with sizes 64 and 7 render as 64, 7
        // and 29.
        const auto frames = static_cast<uint32_t>(std::min<uint64_t>(
            std::max(setup.blockSizes[block % setup.blockSizes.size()], 1u), setup.frames - start));
        eventList.clear();
        for (; next < events.size() && events[next].frame < start + frames; ++next)
        {
            const ScriptedEvent& e = events[next];
            const auto offset = static_cast<uint32_t>(e.frame > start ? e.frame - start : 0);
            switch (e.kind)
            {
            case Kind::Automation:
                queues[e.number].add(offset, e.value);
                synth.attachUpdateQueue(e.number, &queues[e.number]);
                break;
            case Kind::Normalized:
                synth.setNormalized(e.number, false, static_cast<float>(e.value));
                break;
            case Kind::Plain:
                synth.setPlain(e.number, static_cast<float>(e.value));
                break;
            case Kind::Tempo:
                sendTempo(synth, e.value);
                break;
            default:
                eventList.add(offset, e);
                break;
            }
        }
        // NaN marks a frame the synth did not write.
        std::fill(left.begin(), left.end(), std::numeric_limits<float>::quiet_NaN());
        std::fill(right.begin(), right.end(), std::numeric_limits<float>::quiet_NaN());
        synth.renderBlock(nullptr, outputs, 2, frames);
        result.blocks.push_back(summarise(start, left, right, frames));

        // A queue lives for one block, as the host's does.
        synth.detachUpdateQueues();
        for (auto& queue : queues)
            queue.clear();
        // Voice states off, on, off, on over four blocks count as one restart: the silence before
        // the first note is no stop, because sounded is still false. The state is sampled once per
        // block, so a stop and start inside one block goes unseen.
        const bool running = CQuorSynthProbe(synth).voiceRunning();
        if (running && stopped)
            ++result.voiceRestarts;
        stopped = sounded && !running;
        sounded = sounded || running;
        start += frames;
    }
}
} // namespace

ScriptedRenderResult renderScripted(const ScriptedRenderSetup& setup,
                                    const std::vector<ScriptedEvent>& events)
{
    ScriptedRenderResult result;
    // The block loop takes its index modulo the list's size, which must not be 0.
    if (setup.blockSizes.empty())
        return result;
    std::thread renderer([&] { renderOnThisThread(setup, events, result); });
    renderer.join();
    return result;
}
