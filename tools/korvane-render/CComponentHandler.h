#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <utility>
#include <vector>

namespace korvane::render
{

// Receives the edits the plug-in's controller reports (after a state restore or a program
// change it pushes further parameter values), and keeps them for the renderer to send to the
// processor at the start of the next block, as a host forwards edits. Owned by the renderer,
// which outlives the plug-in, so reference counts are not tracked.
class CComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    using Edit = std::pair<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>;

    // Hands over the edits collected since the last call, in the order they came.
    std::vector<Edit> takeEdits() { return std::exchange(m_edits, {}); }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<Edit> m_edits;
};

} // namespace korvane::render
