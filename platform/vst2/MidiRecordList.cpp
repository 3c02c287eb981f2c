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

// The fields every note event has, of whichever kind.
template <typename NoteEvent>
void addressNote(NoteEvent& note, const MidiRecord& record)
{
    note.channel = static_cast<int16>(record.status & 0x0F);
    note.pitch = static_cast<int16>(record.data1 & 0x7F);
    note.noteId = -1;
}

} // namespace

bool toNoteEvent(const MidiRecord& record, int32_t sampleOffset, Event& e)
{
    e = Event{};
    e.busIndex = 0;
    e.sampleOffset = sampleOffset;
    e.flags = Event::kIsLive;
    const float level = midiLevel(record.data2);
    switch (record.status & 0xF0)
    {
    case 0x90:
        if (record.data2 != 0)
        {
            e.type = Event::kNoteOnEvent;
            addressNote(e.noteOn, record);
            e.noteOn.velocity = level;
            return true;
        }
        // A note-on at velocity 0 is a note-off (of velocity 0).
        [[fallthrough]];
    case 0x80:
        e.type = Event::kNoteOffEvent;
        addressNote(e.noteOff, record);
        e.noteOff.velocity = level;
        return true;
    case 0xA0:
        e.type = Event::kPolyPressureEvent;
        addressNote(e.polyPressure, record);
        e.polyPressure.pressure = level;
        return true;
    default:
        return false;
    }
}

} // namespace korvane::vst2
