#pragma once

#include <cstdint>

// The block's events as a plug-in that renders in blocks sees them, asked for frame by frame.
class IMidiEventList
{
public:
    virtual ~IMidiEventList() = default;
    virtual int32_t getEventCount() = 0;
    // Dispatches every event due by this sample offset (one the host placed outside the block
    // or out of order goes out at the nearest frame); true when a note or pressure event went out.
    virtual bool fireMidiEvents(uint32_t sampleOffset) = 0;
    // The first frame at which fireMidiEvents has something to dispatch, so a plug-in can skip
    // the frames before it; kNoEventDue when the block holds no more. A list that cannot tell
    // answers 0: ask every frame.
    static constexpr uint32_t kNoEventDue = UINT32_MAX;
    virtual uint32_t nextEventFrame() { return 0; }
};
