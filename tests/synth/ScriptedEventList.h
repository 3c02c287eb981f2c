#pragma once

#include "ScriptedEvent.h"

#include "frame/CPlugIn.h"
#include "frame/IMidiEventList.h"

#include <cmath>
#include <vector>

// The synth's event list in a test: one block's scripted notes, bends and wheel moves, each
// dispatched when the synth asks for a frame at or past its offset, as the frame's list does.
class ScriptedEventList final : public IMidiEventList
{
public:
    // tellsNextFrame false: the list answers nextEventFrame as one that cannot tell (0).
    ScriptedEventList(CPlugIn& plugIn, bool tellsNextFrame)
        : m_plugIn(plugIn), m_tellsNextFrame(tellsNextFrame)
    {
        m_events.reserve(64);
    }

    // Between blocks: offsets in time order.
    void clear()
    {
        m_events.clear();
        m_next = 0;
    }
    void add(uint32_t offset, const ScriptedEvent& event) { m_events.push_back({offset, event}); }

    int32_t getEventCount() override { return static_cast<int32_t>(m_events.size()); }

    bool fireMidiEvents(uint32_t sampleOffset) override
    {
        bool fired = false;
        while (m_next < m_events.size() && m_events[m_next].offset <= sampleOffset)
            fired = dispatch(m_events[m_next++].event) || fired;
        return fired;
    }
    // Tells the synth where the next event waits, as the frame's list does, so the renders also
    // check that skipping the frames in between loses nothing.
    uint32_t nextEventFrame() override
    {
        if (!m_tellsNextFrame)
            return 0;
        return m_next < m_events.size() ? m_events[m_next].offset : kNoEventDue;
    }

private:
    struct Due
    {
        uint32_t offset;
        ScriptedEvent event;
    };

    bool dispatch(const ScriptedEvent& e)
    {
        using Kind = ScriptedEvent::Kind;
        const auto value = static_cast<uint32_t>(e.value);
        switch (e.kind)
        {
        case Kind::NoteOn:
            m_plugIn.onNoteOn(0, e.number, value);
            return true;
        case Kind::NoteOff:
            m_plugIn.onNoteOff(0, e.number, 0, false);
            return true;
        case Kind::PitchBend:
            m_plugIn.onPitchBend(0, static_cast<int>(std::lround(e.value * 8191.0)),
                                 static_cast<float>(e.value));
            return false;
        case Kind::ModWheel:
            m_plugIn.onModWheel(0, value);
            return false;
        default:
            return false;
        }
    }

    CPlugIn& m_plugIn;
    bool m_tellsNextFrame;
    std::vector<Due> m_events;
    std::size_t m_next = 0;
};
