/*
 * Changes are filed by parameter, then by sample offset. Adding one searches the queues in use for
 * the parameter, or claims the next preallocated queue, and then places the point in it. Clearing
 * the list only sets the used count to zero, so the queues and their old points stay in memory
 * until a claim resets them. Capacity has to be set first: a default-constructed list refuses
 * every parameter.
 */
#include "platform/vst3/host/HostParameterChanges.h"

#include "platform/vst3/host/OwnInterface.h"

#include <algorithm>

namespace korvane::vst3host
{

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API HostParamValueQueue::getPoint(int32 index, int32& sampleOffset,
                                                 ParamValue& value)
{
    const Point* found = m_points.at(index);
    if (!found)
        return kInvalidArgument;
    sampleOffset = found->offset;
    value = found->value;
    return kResultOk;
}

tresult PLUGIN_API HostParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // From the end: points mostly come in order.
    int32 at = m_points.size();
    // With points at 0 and 64, adding 32 stops the walk at 1, and the insertion moves 64 up to
    // index 2.
    while (at > 0 && m_points.at(at - 1)->offset > sampleOffset)
        --at;
    // When at is 0, looking up -1 gives null and the point goes straight to insertion. Replacing
    // needs no room, so it works in a full queue too.
    if (Point* same = m_points.at(at - 1); same && same->offset == sampleOffset)
    {
        same->value = value;
        index = at - 1;
        return kResultOk;
    }
    if (!m_points.insert(at, {sampleOffset, value}))
        return kResultFalse;
    index = at;
    return kResultOk;
}

tresult PLUGIN_API HostParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    return queryOwnInterface<IParamValueQueue>(this, iid, obj);
}

void HostParameterChanges::setCapacity(int32 parameters, int32 pointsEach)
{
    m_queues.resize(static_cast<std::size_t>(std::max(parameters, 0)));
    for (HostParamValueQueue& queue : m_queues)
        queue.setCapacity(pointsEach);
    m_used = 0;
}

bool HostParameterChanges::add(ParamID id, int32 sampleOffset, ParamValue value)
{
    int32 index = 0;
    IParamValueQueue* queue = addParameterData(id, index);
    return queue && queue->addPoint(sampleOffset, value, index) == kResultOk;
}

IParamValueQueue* PLUGIN_API HostParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= m_used)
        return nullptr;
    return &m_queues[static_cast<std::size_t>(index)];
}

IParamValueQueue* PLUGIN_API HostParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    for (int32 i = 0; i < m_used; ++i)
        if (m_queues[static_cast<std::size_t>(i)].getParameterId() == id)
        {
            index = i;
            return &m_queues[static_cast<std::size_t>(i)];
        }
    if (static_cast<std::size_t>(m_used) == m_queues.size())
        return nullptr;
    HostParamValueQueue& queue = m_queues[static_cast<std::size_t>(m_used)];
    // The slot may still hold points from before the last clear.
    queue.reset(id);
    index = m_used++;
    return &queue;
}

tresult PLUGIN_API HostParameterChanges::queryInterface(const TUID iid, void** obj)
{
    return queryOwnInterface<IParameterChanges>(this, iid, obj);
}

} // namespace korvane::vst3host
