#include "platform/vst2/MidiRecordList.h"

namespace korvane::vst2
{

using namespace Steinberg;
using namespace Steinberg::Vst;

bool MidiRecordList::add(const MidiRecord& record)
{
    if (m_size >= m_records.size())
        return false;
    // Hosts send a block's events in order: the walk back stops at once.
    std::size_t i = m_size;
    while (i > 0 && m_records[i - 1].frame > record.frame)
    {
        m_records[i] = m_records[i - 1];
        --i;
    }
    m_records[i] = record;
    ++m_size;
    return true;
}

namespace
{
float midiLevel(uint8_t value)
{
    return static_cast<float>(value & 0x7F) / 127.0f;
}
} // namespace

bool toNoteEvent(const MidiRecord& record, int32_t sampleOffset, Event& e)
{
    e = Event{};
    e.busIndex = 0;
    e.sampleOffset = sampleOffset;
    e.flags = Event::kIsLive;
    const auto channel = static_cast<int16>(record.status & 0x0F);
    const auto pitch = static_cast<int16>(record.data1 & 0x7F);
    switch (record.status & 0xF0)
    {
    case 0x90:
        if (record.data2 != 0)
        {
            e.type = Event::kNoteOnEvent;
            e.noteOn.channel = channel;
            e.noteOn.pitch = pitch;
            e.noteOn.velocity = midiLevel(record.data2);
            e.noteOn.noteId = -1;
            return true;
        }
        // A note-on at velocity 0 is a note-off (of velocity 0).
        [[fallthrough]];
    case 0x80:
        e.type = Event::kNoteOffEvent;
        e.noteOff.channel = channel;
        e.noteOff.pitch = pitch;
        e.noteOff.velocity = midiLevel(record.data2);
        e.noteOff.noteId = -1;
        return true;
    case 0xA0:
        e.type = Event::kPolyPressureEvent;
        e.polyPressure.channel = channel;
        e.polyPressure.pitch = pitch;
        e.polyPressure.pressure = midiLevel(record.data2);
        e.polyPressure.noteId = -1;
        return true;
    default:
        return false;
    }
}

} // namespace korvane::vst2
