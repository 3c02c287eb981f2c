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

    // At the start of a block: the block's host list (may be null); the walk starts over.
    void setHostEvents(Steinberg::Vst::IEventList* events)
    {
        hostEvents = events;
        readIndex = 0;
    }

    int32_t getEventCount() override;
    // Events must come sorted by offset: one earlier than the frame asked for halts the walk
    // for the rest of the block.
    bool fireMidiEvents(uint32_t sampleOffset) override;

private:
    // True for a note or pressure event.
    bool dispatch(const Steinberg::Vst::Event& event);

    CPlugIn* plugIn;                                  // not owned
    Steinberg::Vst::IEventList* hostEvents = nullptr; // not owned, valid for one block
    Steinberg::int32 readIndex = 0;
};

} // namespace Deva2DEV3
