#pragma once

#include "frame/IMidiEventList.h"

#include "pluginterfaces/vst/ivstevents.h"

class CPlugIn;

namespace Deva2DEV3
{

// The host's events of one block, handed to a plug-in that renders in blocks and asks for
// them frame by frame. Audio thread only.
class CVSTMidiEventList final : public IMidiEventList
{
public:
    explicit CVSTMidiEventList(CPlugIn* plugIn) : plugIn(plugIn) {}

    // At the start of a block: the block's host list (may be null) and its length in frames;
    // the walk starts over.
    void setHostEvents(Steinberg::Vst::IEventList* events, Steinberg::int32 numFrames);

    int32_t getEventCount() override;
    // Events come sorted by offset. One whose offset lies outside the block, or before the
    // frame asked for, goes out at the nearest frame instead of holding back the rest.
    bool fireMidiEvents(uint32_t sampleOffset) override;
    uint32_t nextEventFrame() override { return hasNext ? nextFrame : kNoEventDue; }

    // The next event due by this frame, taken off the walk; false when none is due.
    bool takeDue(uint32_t frame, Steinberg::Vst::Event& event)
    {
        if (!hasNext || nextFrame > frame)
            return false;
        event = next;
        loadNext();
        return true;
    }

    // A host level (velocity, pressure) as a MIDI value: (level · 127) truncated, except that
    // n/127 in single precision, as hosts send it, gives n.
    static uint32_t midiLevel(float level);

private:
    // Reads the next readable event of the block into next.
    void loadNext();
    // True for a note or pressure event.
    bool dispatch(const Steinberg::Vst::Event& event);

    CPlugIn* plugIn;                                  // not owned
    Steinberg::Vst::IEventList* hostEvents = nullptr; // not owned, valid for one block
    Steinberg::int32 readIndex = 0;
    Steinberg::int32 eventCount = 0;
    Steinberg::int32 lastFrame = 0;
    Steinberg::Vst::Event next{};
    bool hasNext = false;
    uint32_t nextFrame = 0; // the frame next goes out at
};

} // namespace Deva2DEV3
