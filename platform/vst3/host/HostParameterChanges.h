#pragma once

// The host's side of a block's parameter changes: the list a host hands to process as input,
// or the one the processor reports its values into. Capacity is fixed before processing, so
// adding and reading points allocates nothing; what does not fit is refused and dropped.

#include "platform/vst3/host/FixedList.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace korvane::vst3host
{

// The points of one parameter in one block, in offset order; a point at an offset already
// there replaces that point's value. A point beyond the capacity is refused (kResultFalse).
class HostParamValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    // Before processing: room for this many points; empties the queue.
    void setCapacity(Steinberg::int32 points) { m_points.setCapacity(points); }
    // Starts the queue over for a parameter.
    void reset(Steinberg::Vst::ParamID id)
    {
        m_id = id;
        m_points.clear();
    }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return m_id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return m_points.size(); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Point
    {
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue value = 0.0;
    };

    Steinberg::Vst::ParamID m_id = 0;
    FixedList<Point> m_points;
};

// One queue per parameter, at most as many as the capacity; owned by its user, not by
// reference count. Queues keep their addresses until the capacity changes.
class HostParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    HostParameterChanges() = default;
    HostParameterChanges(Steinberg::int32 parameters, Steinberg::int32 pointsEach)
    {
        setCapacity(parameters, pointsEach);
    }

    // Before processing: room for this many parameters of this many points each; empties the
    // list.
    void setCapacity(Steinberg::int32 parameters, Steinberg::int32 pointsEach);
    void clear() { m_used = 0; }
    // Adds a point to the parameter's queue; false when it does not fit.
    bool add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
             Steinberg::Vst::ParamValue value);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return m_used; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    // The parameter's queue, a new one when it has none yet; null when the list is full.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<HostParamValueQueue> m_queues;
    Steinberg::int32 m_used = 0;
};

} // namespace korvane::vst3host
