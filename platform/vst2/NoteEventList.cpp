/*
 * Presents a run of raw MIDI records as a VST 3 event list without copying the run. getEvent()
 * checks the index, works out the offset and has translate() build the event on the spot. The
 * count covers all records shown, so a reader must expect kResultFalse for those that are not note
 * messages.
 */
#include "platform/vst2/NoteEventList.h"

#include "platform/vst2/OwnInterface.h"

namespace korvane::vst2
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
float midiLevel(uint8_t value)
{
    return static_cast<float>(value & 0x7F) / 127.0f;
}
} // namespace

bool NoteEventList::translate(const MidiRecord& record, int32_t sampleOffset, Event& e)
{
    // Clears the caller's event first, so a message that is refused leaves no old fields behind.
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
            // -1 means no note id: note-on and note-off are then paired by channel and pitch.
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

tresult PLUGIN_API NoteEventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= m_count || !m_first)
        return kInvalidArgument;
    const MidiRecord& record = m_first[index];
    // Clamped in block frames, then made relative to the stretch: frame 70 with last frame 63 and
    // stretch start 32 gives 63 - 32 = 31.
    return translate(record, frameInBlock(record, m_lastFrame) - m_stretchStart, e) ? kResultOk
                                                                                    : kResultFalse;
}

tresult PLUGIN_API NoteEventList::queryInterface(const TUID iid, void** obj)
{
    return queryOwnInterface<IEventList>(this, iid, obj);
}

} // namespace korvane::vst2
