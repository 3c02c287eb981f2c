#pragma once

#include "pluginterfaces/vst/ivstevents.h"

#include <vector>

namespace korvane::render
{

// The events of one block, handed to process. Reused from block to block; it grows only when a
// block holds more events than any before. Owned by the renderer; reference counts are not
// tracked.
class CHostEventList final : public Steinberg::Vst::IEventList
{
public:
    void clear() { m_events.clear(); }

    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<Steinberg::Vst::Event> m_events;
};

} // namespace korvane::render
