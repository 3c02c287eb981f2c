#pragma once

#include "platform/vst2/MidiRecordList.h"

#include "pluginterfaces/vst/ivstevents.h"

namespace korvane::vst2
{

// The note messages (note on, note off, poly pressure) of one stretch of a block, offered to a
// VST 3 processor as its event list with offsets from the stretch's first frame. Translated on
// each read; the records belong to the caller and must outlive the stretch.
class NoteEventList final : public Steinberg::Vst::IEventList
{
public:
    void show(const MidiRecord* first, int32_t count, int32_t stretchStart, int32_t lastFrame)
    {
        m_first = first;
        m_count = count;
        m_stretchStart = stretchStart;
        m_lastFrame = lastFrame;
    }
    void hide() { show(nullptr, 0, 0, 0); }

    // A VST 3 event for a note message; false for any other message.
    static bool translate(const MidiRecord& record, int32_t sampleOffset, Steinberg::Vst::Event& e);

    Steinberg::int32 PLUGIN_API getEventCount() override { return m_count; }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) override;
    // The list is the host's: a processor adds nothing to it.
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event&) override
    {
        return Steinberg::kResultFalse;
    }

    // Owned by the wrapper, never by reference count.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    const MidiRecord* m_first = nullptr;
    int32_t m_count = 0;
    int32_t m_stretchStart = 0;
    int32_t m_lastFrame = 0;
};

} // namespace korvane::vst2
