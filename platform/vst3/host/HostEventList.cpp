#include "platform/vst3/host/HostEventList.h"

#include "platform/vst3/host/OwnInterface.h"

#include <algorithm>

namespace korvane::vst3host
{

using namespace Steinberg;
using namespace Steinberg::Vst;

void HostEventList::setCapacity(int32 capacity)
{
    m_events.assign(static_cast<std::size_t>(std::max(capacity, 0)), Event{});
    m_count = 0;
}

tresult PLUGIN_API HostEventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= m_count)
        return kInvalidArgument;
    e = m_events[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API HostEventList::addEvent(Event& e)
{
    if (static_cast<std::size_t>(m_count) == m_events.size())
        return kResultFalse;
    m_events[static_cast<std::size_t>(m_count++)] = e;
    return kResultOk;
}

tresult PLUGIN_API HostEventList::queryInterface(const TUID iid, void** obj)
{
    return queryOwnInterface<IEventList>(this, iid, obj);
}

} // namespace korvane::vst3host
