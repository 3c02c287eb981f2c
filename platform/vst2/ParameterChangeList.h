#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane::vst2
{

// The points of one parameter in one stretch. Holds a few points; a point beyond them replaces
// the last one, so the newest value always arrives.
class ParamPointQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    static constexpr int32_t kMaxPoints = 8;

    void reset(Steinberg::Vst::ParamID id)
    {
        m_id = id;
        m_count = 0;
    }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return m_id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return m_count; }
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
    Steinberg::int32 m_count = 0;
    std::array<Steinberg::int32, kMaxPoints> m_offsets{};
    std::array<Steinberg::Vst::ParamValue, kMaxPoints> m_values{};
};

// The parameter changes of one stretch, in or out of the processor: at most one queue per
// parameter, as many queues as the capacity given.
class ParameterChangeList final : public Steinberg::Vst::IParameterChanges
{
public:
    explicit ParameterChangeList(std::size_t capacity) : m_queues(capacity) {}

    // Before processing: room for this many parameters; empties the list.
    void setCapacity(std::size_t capacity)
    {
        m_queues.resize(capacity);
        m_used = 0;
    }
    void clear() { m_used = 0; }
    // Adds a point to the parameter's queue; false when no queue is left for a new parameter.
    bool add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
             Steinberg::Vst::ParamValue value);

    Steinberg::int32 PLUGIN_API getParameterCount() override
    {
        return static_cast<Steinberg::int32>(m_used);
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<ParamPointQueue> m_queues;
    std::size_t m_used = 0;
};

} // namespace korvane::vst2
