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
};
