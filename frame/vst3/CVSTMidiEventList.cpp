/*
 * Feeds one block's VST3 host events to the plug-in as MIDI-style calls, holding one event read
 * ahead. setHostEvents starts a block: it resets the read position and loads the first event.
 * fireMidiEvents then takes the events due at a frame, and dispatch turns notes and poly pressure
 * into plug-in calls with levels scaled to 0..127.
 */
#include "frame/vst3/CVSTMidiEventList.h"

#include "frame/CPlugIn.h"

#include <algorithm>

namespace Deva2DEV3
{

using Steinberg::int32;
using Steinberg::kResultOk;
using Steinberg::Vst::Event;

uint32_t CVSTMidiEventList::midiLevel(float level)
{
    // n/127 rounded to single precision lands at most a few millionths of a step below n.
    constexpr double kStepTolerance = 1e-4;
    // The cast below truncates, so without the tolerance 64/127 could come out as 63; a level of
    // 0.5 gives 63.
    const double scaled = static_cast<double>(level) * 127.0 + kStepTolerance;
    // A level outside [0, 1] or NaN is limited: converting it would be undefined.
    if (!(scaled > 0.0))
        return 0;
    return scaled < 127.0 ? static_cast<uint32_t>(scaled) : 127u;
}

void CVSTMidiEventList::setHostEvents(Steinberg::Vst::IEventList* events, int32 numFrames)
{
    hostEvents = events;
    readIndex = 0;
    eventCount = events ? events->getEventCount() : 0;
    // Zero frames give 0, keeping the clamp's upper bound in loadNext from falling below its lower
    // one.
    lastFrame = std::max(numFrames - 1, 0);
    loadNext();
}

void CVSTMidiEventList::loadNext()
{
    // Stays false when the list is null or used up.
    hasNext = false;
    // An event the host cannot hand over is skipped, not the end of the block.
    while (!hasNext && readIndex < eventCount)
        hasNext = hostEvents->getEvent(readIndex++, next) == kResultOk;
    // In a 512-frame block, offset 600 becomes 511 and -5 becomes 0.
    if (hasNext)
        nextFrame = static_cast<uint32_t>(std::clamp(next.sampleOffset, 0, lastFrame));
}

int32_t CVSTMidiEventList::getEventCount()
{
    return hostEvents ? hostEvents->getEventCount() : 0;
}

bool CVSTMidiEventList::fireMidiEvents(uint32_t sampleOffset)
{
    bool fired = false;
    Event event{};
    // dispatch stands left of the ||, so an earlier success cannot short-circuit it and drop later
    // events.
    while (takeDue(sampleOffset, event))
        fired = dispatch(event) || fired;
    return fired;
}

bool CVSTMidiEventList::dispatch(const Event& event)
{
    if (!plugIn)
        return false;
    switch (event.type)
    {
    case Event::kNoteOnEvent:
        plugIn->onNoteOn(static_cast<uint32_t>(event.noteOn.channel),
                         static_cast<uint32_t>(event.noteOn.pitch),
                         midiLevel(event.noteOn.velocity));
        // Means the event was handed over; the plug-in's own result is ignored.
        return true;
    case Event::kNoteOffEvent:
        plugIn->onNoteOff(static_cast<uint32_t>(event.noteOff.channel),
                          static_cast<uint32_t>(event.noteOff.pitch),
                          midiLevel(event.noteOff.velocity), false);
        return true;
    case Event::kPolyPressureEvent:
        plugIn->onMidiMessage(static_cast<uint8_t>(event.polyPressure.channel), 0xA0,
                              static_cast<uint8_t>(event.polyPressure.pitch),
                              static_cast<uint8_t>(midiLevel(event.polyPressure.pressure)));
        return true;
    default:
        return false;
    }
}

} // namespace Deva2DEV3
