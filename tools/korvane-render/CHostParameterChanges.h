#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <memory>
#include <utility>
#include <vector>

namespace korvane::render
{

// The points of one parameter in one block, in offset order; a second point at the same
// offset replaces the first. Owned by its CHostParameterChanges.
class CHostParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    void reset(Steinberg::Vst::ParamID id);

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return m_id; }
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::Vst::ParamID m_id = 0;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> m_points;
};

// The parameter changes of one block: the host's input to process, or the list the plug-in
// reports its output values into. Reused from block to block; queues keep their addresses
// while a block is filled. Owned by the renderer; reference counts are not tracked.
class CHostParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    void clear() { m_used = 0; }

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<std::unique_ptr<CHostParamValueQueue>> m_queues;
    std::size_t m_used = 0;
};

} // namespace korvane::render
