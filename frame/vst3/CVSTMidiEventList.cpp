#include "frame/vst3/CVSTMidiEventList.h"

#include "frame/CPlugIn.h"

namespace Deva2DEV3
{

using Steinberg::kResultOk;
using Steinberg::Vst::Event;

namespace
{
// (level · 127) truncated, in double. Clamped first: a host level outside [0, 1] or NaN
// would make the integer conversion undefined.
uint32_t toMidiLevel(float level)
{
    const double scaled = static_cast<double>(level) * 127.0;
    if (!(scaled > 0.0))
        return 0;
    return scaled < 127.0 ? static_cast<uint32_t>(scaled) : 127u;
}
} // namespace

int32_t CVSTMidiEventList::getEventCount()
{
    return hostEvents ? hostEvents->getEventCount() : 0;
}

bool CVSTMidiEventList::fireMidiEvents(uint32_t sampleOffset)
{
    if (!hostEvents)
        return false;
    Event event{};
    if (hostEvents->getEvent(readIndex, event) != kResultOk)
        return false;
    bool fired = false;
    while (static_cast<int64_t>(event.sampleOffset) == static_cast<int64_t>(sampleOffset))
    {
        fired = dispatch(event) || fired;
        ++readIndex;
        if (hostEvents->getEvent(readIndex, event) != kResultOk)
            break;
    }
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
                         toMidiLevel(event.noteOn.velocity));
        return true;
    case Event::kNoteOffEvent:
        plugIn->onNoteOff(static_cast<uint32_t>(event.noteOff.channel),
                          static_cast<uint32_t>(event.noteOff.pitch),
                          toMidiLevel(event.noteOff.velocity), false);
        return true;
    case Event::kPolyPressureEvent:
        plugIn->onMidiMessage(static_cast<uint8_t>(event.polyPressure.channel), 0xA0,
                              static_cast<uint8_t>(event.polyPressure.pitch),
                              static_cast<uint8_t>(toMidiLevel(event.polyPressure.pressure)));
        return true;
    default:
        return false;
    }
}

} // namespace Deva2DEV3
