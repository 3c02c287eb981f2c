#pragma once

// The host's side of a block's events, handed to process. Capacity is fixed before
// processing, so adding and reading events allocates nothing; an event beyond it is refused
// (kResultFalse) and dropped.

#include "platform/vst3/host/FixedList.h"

#include "pluginterfaces/vst/ivstevents.h"

namespace korvane::vst3host
{

// Events in the order they were added; owned by its user, not by reference count.
class HostEventList : public Steinberg::Vst::IEventList
{
public:
    HostEventList() = default;
    explicit HostEventList(Steinberg::int32 capacity) { setCapacity(capacity); }

    // Before processing: room for this many events; empties the list.
    void setCapacity(Steinberg::int32 capacity) { m_events.setCapacity(capacity); }
    void clear() { m_events.clear(); }

    Steinberg::int32 PLUGIN_API getEventCount() override { return m_events.size(); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    FixedList<Steinberg::Vst::Event> m_events;
};

} // namespace korvane::vst3host
