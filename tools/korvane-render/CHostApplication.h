#pragma once

#include "pluginterfaces/vst/ivsthostapplication.h"

namespace korvane::render
{

// The host context handed to the plug-in's initialize. It names the host and creates no
// objects: the renderer talks to a single-component plug-in, which needs no messages.
// Owned by the renderer, which outlives the plug-in, so reference counts are not tracked.
class CHostApplication final : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                                 void** obj) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

} // namespace korvane::render
