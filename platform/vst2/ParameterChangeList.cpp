/*
 * Stores parameter changes in queues allocated ahead, so adding points allocates nothing. add()
 * finds or claims the parameter's queue through addParameterData(), then appends with addPoint().
 * Queues are recycled, not destroyed: only the first m_used are in use. The pointers handed out
 * point into m_queues, so setCapacity() may invalidate them.
 */
#include "platform/vst2/ParameterChangeList.h"

#include "platform/vst2/OwnInterface.h"

namespace korvane::vst2
{

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API ParamPointQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= m_count)
        return kResultFalse;
    sampleOffset = m_offsets[static_cast<std::size_t>(index)];
    value = m_values[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API ParamPointQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // A point at the frame of the last one replaces it; so does one beyond the queue's room.
    if (m_count > 0 &&
        (m_count == kMaxPoints || m_offsets[static_cast<std::size_t>(m_count - 1)] == sampleOffset))
        --m_count;
    // The count is now below kMaxPoints. In a full queue it fell from 8 to 7, so the new point
    // overwrites index 7 and the count returns to 8.
    m_offsets[static_cast<std::size_t>(m_count)] = sampleOffset;
    m_values[static_cast<std::size_t>(m_count)] = value;
    index = m_count++;
    return kResultOk;
}

tresult PLUGIN_API ParamPointQueue::queryInterface(const TUID iid, void** obj)
{
    return queryOwnInterface<IParamValueQueue>(this, iid, obj);
}

bool ParameterChangeList::add(ParamID id, int32 sampleOffset, ParamValue value)
{
    int32 index = 0;
    IParamValueQueue* queue = addParameterData(id, index);
    return queue && queue->addPoint(sampleOffset, value, index) == kResultOk;
}

IParamValueQueue* PLUGIN_API ParameterChangeList::getParameterData(int32 index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_used)
        return nullptr;
    return &m_queues[static_cast<std::size_t>(index)];
}

IParamValueQueue* PLUGIN_API ParameterChangeList::addParameterData(const ParamID& id, int32& index)
{
    // A linear search keeps one queue per parameter; its cost grows with the number of parameters
    // changed in the stretch.
    for (std::size_t i = 0; i < m_used; ++i)
        if (m_queues[i].getParameterId() == id)
        {
            index = static_cast<int32>(i);
            return &m_queues[i];
        }
    if (m_used >= m_queues.size())
        return nullptr;
    // clear() resets only m_used, so a reused queue still holds its old id and points until here.
    m_queues[m_used].reset(id);
    index = static_cast<int32>(m_used);
    return &m_queues[m_used++];
}

tresult PLUGIN_API ParameterChangeList::queryInterface(const TUID iid, void** obj)
{
    return queryOwnInterface<IParameterChanges>(this, iid, obj);
}

} // namespace korvane::vst2
