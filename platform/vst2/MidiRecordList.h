#pragma once

#include "pluginterfaces/vst/ivstevents.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane::vst2
{

// One MIDI message of a block, at the frame the host gave it (never negative).
struct MidiRecord
{
    int32_t frame = 0;
    uint8_t status = 0; // with the channel
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// A block's MIDI messages in frame order; messages of one frame keep the order they came in.
// Audio thread.
class MidiRecordList
{
public:
    explicit MidiRecordList(std::size_t capacity) : m_records(capacity) {}

    // False when the list is full: the message is dropped.
    bool add(const MidiRecord& record);
    void clear() { m_size = 0; }
    std::size_t size() const { return m_size; }
    const MidiRecord& operator[](std::size_t i) const { return m_records[i]; }
    const MidiRecord* data() const { return m_records.data(); }

private:
    std::vector<MidiRecord> m_records;
    std::size_t m_size = 0;
};

// The frame a message of a block of lastFrame + 1 frames plays at: one beyond the block plays
// on its last frame.
inline int32_t frameInBlock(const MidiRecord& record, int32_t lastFrame)
{
    return record.frame < lastFrame ? record.frame : lastFrame;
}

// The VST 3 event of a note message (note on, note off, poly pressure) at sampleOffset; false
// for any other message.
bool toNoteEvent(const MidiRecord& record, int32_t sampleOffset, Steinberg::Vst::Event& e);

} // namespace korvane::vst2
