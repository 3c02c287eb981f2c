/*
 * Collects parameter changes as one queue per parameter, each queue a list of offset and value
 * pairs sorted by offset. Queues are pooled: m_used counts those in use, and the ones past it stay
 * allocated with their old contents until addParameterData hands them out again through reset. A
 * caller adds a parameter first, then puts points into the queue it gets back.
 */
#include "tools/korvane-render/CHostParameterChanges.h"

#include <algorithm>
#include <tuple>

namespace korvane::render
{

using namespace Steinberg;

void CHostParamValueQueue::reset(Vst::ParamID id)
{
    m_id = id;
    // Clearing keeps the vector's capacity, so a reused queue need not allocate again for the same
    // number of points.
    m_points.clear();
}

int32 PLUGIN_API CHostParamValueQueue::getPointCount()
{
    return static_cast<int32>(m_points.size());
}

tresult PLUGIN_API CHostParamValueQueue::getPoint(int32 index, int32& sampleOffset,
                                                  Vst::ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;
    std::tie(sampleOffset, value) = m_points[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API CHostParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value,
                                                  int32& index)
{
    auto it =
        std::lower_bound(m_points.begin(), m_points.end(), sampleOffset,
                         [](const auto& point, int32 offset) { return point.first < offset; });
    // The iterator stands at the first point not before sampleOffset. With points at 0 and 64,
    // offset 32 goes in at index 1 and moves 64 to index 2, so an index returned earlier can go
    // stale.
    if (it != m_points.end() && it->first == sampleOffset)
        it->second = value;
    else
        it = m_points.insert(it, {sampleOffset, value});
    index = static_cast<int32>(it - m_points.begin());
    return kResultOk;
}

tresult PLUGIN_API CHostParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParamValueQueue)
    QUERY_INTERFACE(iid, obj, Vst::IParamValueQueue::iid, Vst::IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

int32 PLUGIN_API CHostParameterChanges::getParameterCount()
{
    return static_cast<int32>(m_used);
}

Vst::IParamValueQueue* PLUGIN_API CHostParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_used)
        return nullptr;
    return m_queues[static_cast<std::size_t>(index)].get();
}

Vst::IParamValueQueue* PLUGIN_API CHostParameterChanges::addParameterData(const Vst::ParamID& id,
                                                                          int32& index)
{
    // Only the queues in use are searched, since one past m_used may still carry the same id.
    for (std::size_t i = 0; i < m_used; ++i)
        if (m_queues[i]->getParameterId() == id)
        {
            index = static_cast<int32>(i);
            return m_queues[i].get();
        }
    // Growing the vector moves the unique_ptrs, not the queues, so pointers handed out earlier
    // stay valid.
    if (m_used == m_queues.size())
        m_queues.push_back(std::make_unique<CHostParamValueQueue>());
    m_queues[m_used]->reset(id);
    index = static_cast<int32>(m_used);
    return m_queues[m_used++].get();
}

tresult PLUGIN_API CHostParameterChanges::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParameterChanges)
    QUERY_INTERFACE(iid, obj, Vst::IParameterChanges::iid, Vst::IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace korvane::render
